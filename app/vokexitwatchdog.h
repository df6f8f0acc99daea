#pragma once

// Ends the process a given time after its teardown began, whatever the
// teardown still waits for. The program's own waits are bounded (VokExit), but the
// libraries' ends after them are not: the global thread pool and the host
// name look-ups wait for their tasks, a desktop bus connection for its
// answer, each without a limit of its own, and an exit once went on for a
// minute after the program's shutdown had ended. By then what the user has
// is written and closed, so the process ends with the exit code it would
// have returned.
class VokExitWatchdog
{
public:
    // Once, on the GUI thread, as the teardown begins: after limitMs the
    // process ends with code, from a thread of its own. Nothing to disarm:
    // the thread ends with the process.
    static void arm(int limitMs, int code);
};
