#include "engine/storage/file/Pinned.h"

#include <gtest/gtest.h>

#include <utility>

namespace sklad {
namespace {

struct TCountedItem {
  int Pins = 0;
  void Unpin() { --Pins; }  // no floor: a pin given back twice shows as a negative count
};

TPinned<TCountedItem> Pin(TCountedItem& item) {
  ++item.Pins;
  return TPinned<TCountedItem>(&item);
}

TEST(Pinned, EachPinIsGivenBackExactlyOnceWhereverItMoves) {
  TCountedItem a, b;
  {
    TPinned<TCountedItem> first = Pin(a);
    TPinned<TCountedItem> moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(a.Pins, 1);
    moved = Pin(b);  // the pin on a goes back, the one on b is held
    EXPECT_EQ(a.Pins, 0);
    EXPECT_EQ(b.Pins, 1);
    moved.Release();
    EXPECT_EQ(b.Pins, 0);
    EXPECT_FALSE(moved);
    moved = Pin(a);
    EXPECT_EQ(a.Pins, 1);
  }
  EXPECT_EQ(a.Pins, 0);
  EXPECT_EQ(b.Pins, 0);
}

}  // namespace
}  // namespace sklad
