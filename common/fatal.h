// The one fatal-error path. Each program defines its own: the builder writes
// to standard output, the motif finder to standard error or, in job mode, to
// its output stream. The message is one line; errorExit adds the newline.
#pragma once

[[noreturn]] void errorExit(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
