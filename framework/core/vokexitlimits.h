#pragma once

// The bounds of the program's exit, from the end of its event loop to the
// end of the process. Every worker sees its stop within its next step (a
// page of a read, the next progress call of a statement, the next few
// hundred pages of a copy), also on the weakest share of a busy core where
// an ordinary user cannot raise the share again: an exit waits well under
// GoalMs for any of them. The limits below only bound what hangs.
namespace VokExit {

// What an exit takes at most for any one worker, on any machine.
constexpr int GoalMs = 2000;
// How long the exit waits for all its workers together; a worker that has
// not ended then is left to the process's end (VokWorkerRegistry).
constexpr int WorkersLimitMs = 15000;
// How long the teardown after the workers may take, the libraries' own ends
// included (a thread pool that waits for its tasks, a bus connection that
// waits for an answer, none of them with a limit of its own), before the
// process ends without the rest of it: what the user has is written and
// closed by then.
constexpr int TeardownLimitMs = 5000;
// The longest exit. A start while an instance ends waits longer
// (QtSingleApplication::HandOverWaitMs).
constexpr int LongestMs = WorkersLimitMs + TeardownLimitMs;

} // namespace VokExit
