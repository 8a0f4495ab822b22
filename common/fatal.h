// The one fatal-error path. Each program defines its own: the builder writes
// to standard output, the motif finder to standard error or, in job mode, to
// its output stream. The message is one line; errorExit adds the newline.
#pragma once

[[noreturn]] void errorExit(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// A failed allocation, handled as operator new handles one: by the
// program's new handler (std::set_new_handler) where it has one, which in
// both programs ends the run with "Out of memory." (or, on a task of
// parallelFor, throws std::bad_alloc for the calling thread to end it);
// else by throwing std::bad_alloc (the tests, fuzzing). For what libc
// allocates (a FILE) and reports only by failing.
[[noreturn]] void outOfMemory();

// Ends the run with "Out of memory." through errorExit, at once: where no
// allocation by new failed (a mapping refused, a size past what can be
// asked for) or on the thread that runs the program. The message's one
// spelling.
[[noreturn]] void exitOutOfMemory();
