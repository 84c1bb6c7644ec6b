#pragma once

namespace pf {

// The rows and records of a long list, once freed, stay with the process in the heap's free
// lists: after a removal or a read that freed much, the heap's free pages go back to the
// system on the loop's next turn, once however often it was asked in between.
void TrimMemorySoon();

// How many times the heap was trimmed so far.
int MemoryTrims();

}  // namespace pf
