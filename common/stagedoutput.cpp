#include "stagedoutput.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The temporaries not yet committed or removed, for the exit handler and the
// signal handler. Entries are added at the head and never freed, only marked
// dead: a signal handler may be walking the list at any moment.
struct PendingTemp {
  std::string path;  // never changed once listed
  std::atomic<bool> live{true};
  PendingTemp *next = nullptr;
};

static std::atomic<PendingTemp *> pendingList{nullptr};
static pid_t ownerProcess;  // the process whose temporaries they are (a forked child's are not)
static pid_t ownerThread;   // the thread that makes and removes them

static void removeListed() {
  if (getpid() != ownerProcess) return;
  for (PendingTemp *p = pendingList.load(); p; p = p->next)
    if (p->live.exchange(false)) unlink(p->path.c_str());
}

static const int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXCPU, SIGXFSZ};

static void onSignal(int sig) {
  int saved = errno;
  // Handled on the owner thread only: there it cannot fall between the
  // listing of a temporary and its creation.
  pid_t pid = getpid();
  if ((pid_t)syscall(SYS_gettid) != ownerThread && syscall(SYS_tgkill, pid, ownerThread, sig) == 0) {
    errno = saved;
    return;
  }
  removeListed();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered once the handler returns: the process ends as the signal ends it
  errno = saved;
}

static void atExit() { removeListed(); }

// Once a process, before its first temporary: the exit handler, and the
// signal handler for every signal that would end the process (one that is
// ignored stays ignored, one that the process handles elsewhere is
// left to it). A forked child that makes temporaries of its own leaves its
// parent's alone.
static void installCleanup() {
  pid_t pid = getpid();
  if (ownerProcess == pid) return;
  if (ownerProcess == 0) atexit(atExit);
  for (PendingTemp *p = pendingList.load(); p; p = p->next) p->live.store(false);
  ownerThread = (pid_t)syscall(SYS_gettid);
  ownerProcess = pid;
  for (int sig : kSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

static void unlist(StagedOutput *s) {
  if (s->pending) s->pending->live.store(false);
  s->pending = nullptr;
  s->temp.clear();
}

// Six letters or digits, from the system's random source (the clock and a
// counter when that fails).
static std::string randomSuffix() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  unsigned char b[6];
  if (getrandom(b, sizeof b, GRND_NONBLOCK) != (ssize_t)sizeof b) {
    unsigned long x = (unsigned long)time(nullptr) * 2654435761u + (unsigned long)getpid() * 40503u + ++counter;
    for (unsigned char &c : b) c = (unsigned char)(x >>= 5);
  }
  std::string s;
  for (unsigned char c : b) s += kChars[c % 62];
  return s;
}

static bool openInPlace(StagedOutput *s, const char *target) {
  int fd = open(target, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  s->f = fdopen(fd, "w");
  if (!s->f) {
    int e = errno;
    close(fd);
    errno = e;
    return false;
  }
  s->place = outputPlace(target);
  return true;
}

// Makes the temporary beside the target: ".NAME.XXXXXX" in its folder (NAME
// cut so that the whole stays a valid file name). Listed before it exists,
// so that a signal at any point finds it (a signal that falls on a name
// already taken removes that file: only a temporary left by a killed run
// bears such a name). -1 on failure, errno set.
static int makeTemp(StagedOutput *s, mode_t mode) {
  const std::string &t = s->dest;
  size_t slash = t.rfind('/');
  std::string dir = slash == std::string::npos ? "" : t.substr(0, slash + 1);
  std::string base = (slash == std::string::npos ? t : t.substr(slash + 1)).substr(0, 200);
  for (int tries = 0; tries < 100; tries++) {
    PendingTemp *p = new PendingTemp;
    p->path = dir + "." + base + "." + randomSuffix();
    p->next = pendingList.load();
    pendingList.store(p);
    int fd = open(p->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      s->pending = p;
      s->temp = p->path;
      return fd;
    }
    int e = errno;
    p->live.store(false);
    errno = e;
    if (e != EEXIST) return -1;
  }
  return -1;
}

// The standard stream whose file the name is, or null.
static FILE *standardStream(const char *target) {
  struct stat t, st;
  if (stat(target, &t) != 0) return nullptr;
  for (FILE *f : {stdout, stderr})
    if (fstat(fileno(f), &st) == 0 && st.st_dev == t.st_dev && st.st_ino == t.st_ino) return f;
  return nullptr;
}

// The folder of a name ("." for none).
static std::string folderOf(const std::string &name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

bool openStaged(StagedOutput *s, const char *target) {
  discardStaged(s);
  *s = StagedOutput{};
  s->target = target;
  if (!*target || s->target.back() == '/') {
    errno = *target ? EISDIR : ENOENT;
    return false;
  }
  // A link is followed to the file it leads to, and that file is replaced
  // (the link stays a link); a link that another user may have planted is
  // not followed at all.
  bool planted;
  if (!followOutputLinks(target, &s->dest, &planted)) return false;
  if (FILE *f = standardStream(target)) {
    s->f = f;
    s->borrowed = true;
    s->place = outputPlace(target);
    return true;
  }
  // A device or a FIFO, also behind a link (/dev/stdout's is one the
  // kernel resolves itself), is written as it is.
  struct stat old, folder;
  if (stat(target, &old) == 0 && !S_ISREG(old.st_mode)) return openInPlace(s, target);
  const char *dest = s->dest.c_str();
  bool exists = lstat(dest, &old) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && !S_ISREG(old.st_mode)) return openInPlace(s, dest);
  // Renaming over a file needs only the folder's permission: a file that may
  // not be written stays protected.
  if (exists && faccessat(AT_FDCWD, dest, W_OK, AT_EACCESS) != 0) return false;
  // A file mounted from another file system cannot be renamed over.
  if (exists && stat(folderOf(s->dest).c_str(), &folder) == 0 && folder.st_dev != old.st_dev)
    return openInPlace(s, dest);
  s->place = outputPlace(target);
  installCleanup();
  int fd = makeTemp(s, exists ? (old.st_mode & 0777) : 0666);
  if (fd < 0) {
    if (exists && (errno == EACCES || errno == EPERM)) return openInPlace(s, dest);
    return false;
  }
  if (exists) {
    // The replacement keeps the old file's owner where it may and its mode
    // (best effort: a file system without them still takes the output).
    int ignored = 0;
    if (old.st_uid != geteuid() || old.st_gid != getegid()) ignored |= fchown(fd, old.st_uid, old.st_gid);
    ignored |= fchmod(fd, old.st_mode & 07777);
    (void)ignored;
  }
  s->f = fdopen(fd, "w");
  if (!s->f) {
    int e = errno;
    close(fd);
    unlink(s->temp.c_str());
    unlist(s);
    errno = e;
    return false;
  }
  return true;
}

bool finishStaged(StagedOutput *s) {
  FILE *f = s->f;
  if (!f) return false;
  if (s->borrowed) {
    s->f = nullptr;
    return fflush(f) == 0 && !ferror(f);
  }
  bool ok = fflush(f) == 0 && !ferror(f);
  int fd = fileno(f);
  struct stat st;
  if (ok && s->temp.empty() && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    off_t end = ftello(f);
    ok = end >= 0 && ftruncate(fd, end) == 0;
  }
  // On disk before the rename, so that the name never holds a file whose
  // data a crash could still lose. The folder is not synced: after a crash
  // it holds the old file or the new one, whole either way.
  if (ok && !s->temp.empty() && fsync(fd) != 0 && errno != EINVAL) ok = false;
  s->f = nullptr;
  ok = fclose(f) == 0 && ok;
  if (!ok) discardStaged(s);
  return ok;
}

bool commitStaged(StagedOutput *s) {
  if (s->temp.empty()) return true;
  bool ok = rename(s->temp.c_str(), s->dest.c_str()) == 0;
  if (!ok) unlink(s->temp.c_str());
  unlist(s);
  return ok;
}

void discardStaged(StagedOutput *s) {
  if (s->f && !s->borrowed) fclose(s->f);
  s->f = nullptr;
  if (!s->temp.empty()) unlink(s->temp.c_str());
  unlist(s);
}

void discardStagedOutputs() { removeListed(); }
