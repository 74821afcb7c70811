// ETableChangedUnderRead: raised by a record, index page or BLOB block read whose cache miss took
// the table's read lock and found another user's change. The table has then emptied its caches;
// the operation that was reading starts again (the cursor's restart loop, a BLOB read's own
// retry). It is not an engine error and never reaches the user. Work done under the write lock
// cannot meet it: there such a report means damaged state and is raised as the file's
// corruption error instead.
#pragma once

namespace sklad {

struct ETableChangedUnderRead {};

}  // namespace sklad
