// An output file that replaces its target only once it is complete. It is
// written to a hidden temporary file in the target's folder, which is renamed
// over the target at the end: a run that fails, runs out of space or is
// stopped by a signal (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXCPU,
// SIGXFSZ) leaves the old file exactly as it was and no temporary. Only
// SIGKILL or a crash can leave the hidden temporary behind.
//
// A name that is the program's standard output or standard error (such as
// /dev/stdout, or the file it is redirected to) is written through that
// stream, after what the program wrote there. A symbolic link is followed
// to its file, which is replaced the same way (the temporary beside it, the
// link left a link); a link in a sticky folder that everyone may write,
// owned by another user than this one and the folder's owner, is refused
// (see followOutputLinks). A name that is not a regular file (a device, a
// FIFO) is written in place, as fopen would write it. So is a writable file
// in a folder where no new file can be made, or a file mounted from another
// file system.
//
// Every call is made from one thread (the program's main thread); a signal
// taken on another thread is handed to that one, so that it never races the
// creation of a temporary.
#pragma once
#include <cstdio>
#include <string>

#include "outputplace.h"

struct PendingTemp;

struct StagedOutput {
  FILE *f = nullptr;       // open for writing; null when not open (or not asked for)
  std::string target;      // the name as given
  std::string dest;        // the file written: the name with its links followed
  std::string temp;        // the hidden temporary; empty when written in place
  OutputPlace place;       // where the target lands, as it was when opened
  bool borrowed = false;   // f is standard output or standard error: flushed, never closed
  PendingTemp *pending = nullptr;  // the temporary's entry in the list removed on a failure
};

// Opens an output: makes the temporary (mode 0666 less the umask for a new
// file, the old file's mode for an existing one) or, for a name written in
// place, opens it without emptying it (creating it when missing). The target
// is not touched. False, with errno set, when it cannot be written (no such
// folder, no permission, an empty name, a read-only file, a planted link:
// isPlantedLink tells that one).
bool openStaged(StagedOutput *s, const char *target);

// Flushes, syncs and closes what was written; a file written in place is cut
// to what was written. False on any write error: the output is then
// discarded. The temporary waits for commitStaged.
bool finishStaged(StagedOutput *s);

// Renames a finished temporary over the target. False when that fails (the
// temporary is then removed and the target left as it was).
bool commitStaged(StagedOutput *s);

// Closes the output and removes its temporary; the target stays as it was.
// Does nothing to an output that is not open.
void discardStaged(StagedOutput *s);

// Removes every temporary not yet committed. Runs at exit by itself; call it
// before replacing the process (exec), which runs no exit handlers.
void discardStagedOutputs();
