#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "outputplace.h"
#include "stagedoutput.h"

// Each test runs in a scratch folder of its own, made current.
class Staged : public ::testing::Test {
 protected:
  char dir[64] = "/tmp/tolvex-staged-XXXXXX";
  char old[4096];
  void SetUp() override {
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);
  }
  void TearDown() override {
    ASSERT_EQ(system((std::string("rm -rf ") + dir).c_str()), 0);
    ASSERT_EQ(chdir(old), 0);
  }
};

static void put(const char *name, const std::string &text) {
  FILE *f = fopen(name, "w");
  ASSERT_NE(f, nullptr);
  fputs(text.c_str(), f);
  fclose(f);
}

static std::string text(const char *name) {
  std::string s;
  FILE *f = fopen(name, "r");
  if (!f) return "<missing>";
  for (int c; (c = fgetc(f)) != EOF;) s += (char)c;
  fclose(f);
  return s;
}

// The names in a folder, sorted, without . and ..
static std::vector<std::string> names(const char *folder = ".") {
  std::vector<std::string> v;
  DIR *d = opendir(folder);
  while (dirent *e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") v.push_back(e->d_name);
  closedir(d);
  std::sort(v.begin(), v.end());
  return v;
}

static mode_t modeOf(const char *name) {
  struct stat st;
  return stat(name, &st) == 0 ? st.st_mode & 07777 : 0;
}

// The old file stays whole until the new one is; the new one then takes its
// place, and nothing else is left in the folder.
TEST_F(Staged, ReplacesTheTargetOnlyWhenCommitted) {
  for (bool existed : {true, false}) {
    if (existed) put("t.txt", "the old file, longer than the new one\n");
    StagedOutput s;
    ASSERT_TRUE(openStaged(&s, "t.txt"));
    ASSERT_EQ(s.temp.rfind(".t.txt.", 0), 0u) << s.temp;  // hidden, beside the target
    fputs("new\n", s.f);
    fflush(s.f);
    std::string before = existed ? "the old file, longer than the new one\n" : "<missing>";
    EXPECT_EQ(text("t.txt"), before);
    ASSERT_TRUE(finishStaged(&s));
    EXPECT_EQ(text("t.txt"), before);
    ASSERT_TRUE(commitStaged(&s));
    EXPECT_EQ(text("t.txt"), "new\n");
    EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
    unlink("t.txt");
  }
}

TEST_F(Staged, DiscardedAtAnyStepLeavesTheOldFile) {
  for (bool finished : {false, true}) {
    put("t.txt", "old\n");
    ASSERT_EQ(mkdir("sub", 0777), 0);
    StagedOutput a, b;
    ASSERT_TRUE(openStaged(&a, "t.txt"));
    ASSERT_TRUE(openStaged(&b, "sub/n.txt"));
    EXPECT_EQ(b.temp.rfind("sub/.n.txt.", 0), 0u) << b.temp;
    fputs("new\n", a.f);
    if (finished) {
      ASSERT_TRUE(finishStaged(&a));
    }
    discardStaged(&a);
    discardStaged(&b);
    discardStaged(&b);  // twice is harmless
    EXPECT_EQ(text("t.txt"), "old\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"sub", "t.txt"}));
    EXPECT_TRUE(names("sub").empty());
    rmdir("sub");
  }
}

// What the exit handler and the path before exec do: every temporary not
// committed goes, committed ones stay put.
TEST_F(Staged, PendingTemporariesAreRemovedTogether) {
  put("a", "old a\n");
  StagedOutput a, b, c;
  ASSERT_TRUE(openStaged(&a, "a"));
  ASSERT_TRUE(openStaged(&b, "b"));
  ASSERT_TRUE(openStaged(&c, "c"));
  fputs("new c\n", c.f);
  ASSERT_TRUE(finishStaged(&c) && commitStaged(&c));
  fputs("new a\n", a.f);
  ASSERT_TRUE(finishStaged(&a));
  discardStagedOutputs();
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(text("a"), "old a\n");
  EXPECT_FALSE(commitStaged(&a));  // its temporary is gone
  EXPECT_EQ(text("a"), "old a\n");
  discardStaged(&b);
}

// A new file gets 0666 less the umask, as fopen gives it; an existing one
// keeps its mode.
TEST_F(Staged, ModeOfTheReplacement) {
  mode_t mask = umask(027);
  put("kept", "old\n");
  ASSERT_EQ(chmod("kept", 0604), 0);
  for (const char *name : {"kept", "new"}) {
    StagedOutput s;
    ASSERT_TRUE(openStaged(&s, name));
    ASSERT_TRUE(finishStaged(&s) && commitStaged(&s));
  }
  umask(mask);
  EXPECT_EQ(modeOf("kept"), 0604u);
  EXPECT_EQ(modeOf("new"), 0640u);
}

TEST_F(Staged, NamesThatCannotBeWritten) {
  ASSERT_EQ(mkdir("d", 0777), 0);
  std::string longName(300, 'x');
  for (const std::string &name : {std::string(""), std::string("d"), std::string("d/"),
                                  std::string("no/such/f"), longName}) {
    StagedOutput s;
    EXPECT_FALSE(openStaged(&s, name.c_str())) << name;
    EXPECT_EQ(s.f, nullptr);
  }
  EXPECT_EQ(names(), std::vector<std::string>{"d"});
  EXPECT_TRUE(names("d").empty());
}

// The temporary's name stays a valid file name for the longest target name.
TEST_F(Staged, LongestFileName) {
  std::string name(255, 'n');
  StagedOutput s;
  ASSERT_TRUE(openStaged(&s, name.c_str()));
  fputs("x", s.f);
  ASSERT_TRUE(finishStaged(&s) && commitStaged(&s));
  EXPECT_EQ(text(name.c_str()), "x");
}

// A link is followed: its file is replaced whole through a temporary beside
// it (the link stays a link); a FIFO is written as it is.
TEST_F(Staged, LinksAreFollowedAndFifosWrittenInPlace) {
  put("real", "a longer old text\n");
  ASSERT_EQ(symlink("real", "link"), 0);
  StagedOutput s;
  ASSERT_TRUE(openStaged(&s, "link"));
  EXPECT_EQ(s.temp.rfind(".real.", 0), 0u) << s.temp;
  fputs("new\n", s.f);
  ASSERT_TRUE(finishStaged(&s) && commitStaged(&s));
  struct stat st;
  ASSERT_EQ(lstat("link", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(text("real"), "new\n");

  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  int reader = open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(openStaged(&s, "fifo"));
  fputs("through\n", s.f);
  ASSERT_TRUE(finishStaged(&s) && commitStaged(&s));
  char buf[32] = {};
  EXPECT_EQ(read(reader, buf, sizeof buf - 1), 8);
  EXPECT_STREQ(buf, "through\n");
  close(reader);
  EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "link", "real"}));
}

// A file that may not grow (a full disk, a size limit): the write fails, the
// temporary goes and the old file stays.
TEST_F(Staged, WriteErrorKeepsTheOldFile) {
  put("t.txt", "old\n");
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit was, small = {1000, 1000};
  getrlimit(RLIMIT_FSIZE, &was);
  small.rlim_max = was.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  StagedOutput s;
  ASSERT_TRUE(openStaged(&s, "t.txt"));
  for (int i = 0; i < 100; i++) fputs("0123456789abcdefghij\n", s.f);
  EXPECT_FALSE(finishStaged(&s));
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(text("t.txt"), "old\n");
  EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
}

// A process with a temporary: how it ends decides what is left. exit() and
// a signal taken on any thread leave the old file alone and no temporary;
// SIGKILL can leave the temporary (and the old file still whole).
static void *parkThread(void *) {
  for (;;) pause();
}

TEST_F(Staged, EndsOfAProcess) {
  enum End { kExit, kSignal, kSignalOnOtherThread, kKill };
  struct {
    End end;
    int sig;
    size_t left;  // files in the folder afterwards
  } cases[] = {{kExit, 0, 1}, {kSignal, SIGTERM, 1}, {kSignal, SIGINT, 1}, {kSignal, SIGHUP, 1},
               {kSignalOnOtherThread, SIGTERM, 1}, {kKill, SIGKILL, 2}};
  for (auto &c : cases) {
    put("t.txt", "old\n");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, SIG_DFL);
      StagedOutput s;
      if (!openStaged(&s, "t.txt")) _exit(3);
      fputs("half of the new", s.f);
      fflush(s.f);
      pthread_t other;
      pthread_create(&other, nullptr, parkThread, nullptr);
      if (c.end == kExit) exit(1);
      if (c.end == kSignalOnOtherThread) {
        pthread_kill(other, c.sig);
      } else {
        char go = 1;
        if (write(ready[1], &go, 1) != 1) _exit(4);
      }
      for (;;) pause();
    }
    close(ready[1]);
    char go;
    if (c.end == kSignal || c.end == kKill) {
      ASSERT_EQ(read(ready[0], &go, 1), 1);
      kill(pid, c.sig);
    }
    close(ready[0]);
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (c.end == kExit)
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    else
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
    EXPECT_EQ(text("t.txt"), "old\n") << c.end;
    EXPECT_EQ(names().size(), c.left) << c.end << " " << c.sig;
    for (const std::string &n : names()) unlink(n.c_str());
  }
}

// A forked child ends with its own exit handlers: the parent's temporaries
// are not its to remove.
TEST_F(Staged, ForkedChildLeavesTheParentsTemporaries) {
  StagedOutput s;
  ASSERT_TRUE(openStaged(&s, "t.txt"));
  for (bool childMakesOne : {false, true}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      StagedOutput own;
      if (childMakesOne && !openStaged(&own, "child.txt")) _exit(3);
      exit(0);
    }
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(access(s.temp.c_str(), F_OK), 0) << childMakesOne;
  }
  EXPECT_EQ(names().size(), 1u);  // the child's own temporary went with it
  fputs("new\n", s.f);
  ASSERT_TRUE(finishStaged(&s) && commitStaged(&s));
  EXPECT_EQ(text("t.txt"), "new\n");
}

// Two outputs are one file when they are one existing regular file (however
// named) or one path not made yet; devices never are.
TEST_F(Staged, OutputPlaces) {
  put("f", "x\n");
  put("g", "y\n");
  ASSERT_EQ(link("f", "hard"), 0);
  ASSERT_EQ(symlink("f", "soft"), 0);
  ASSERT_EQ(mkdir("d", 0777), 0);
  struct {
    const char *a, *b;
    bool same;
  } cases[] = {{"f", "f", true},         {"f", "./f", true},         {"f", "d/../f", true},
               {"f", "hard", true},      {"f", "soft", true},        {"f", "g", false},
               {"new", "new", true},     {"new", "d/../new", true},  {"new", "d/new", false},
               {"new", "f", false},      {"/dev/null", "/dev/null", false}, {"d", "d", false},
               {"no/such", "no/such", false}};
  for (auto &c : cases) {
    EXPECT_EQ(samePlace(outputPlace(c.a), outputPlace(c.b)), c.same) << c.a << " " << c.b;
    EXPECT_EQ(samePlace(outputPlace(c.b), outputPlace(c.a)), c.same) << c.b << " " << c.a;
  }
  // A name not made yet is the same file once made under another name.
  OutputPlace before = outputPlace("later");
  put("later", "");
  EXPECT_TRUE(samePlace(before, outputPlace("./later")));
  struct stat st;
  ASSERT_EQ(stat("f", &st), 0);
  EXPECT_TRUE(placeIsFile(outputPlace("hard"), st));
  EXPECT_FALSE(placeIsFile(outputPlace("g"), st));
  EXPECT_FALSE(placeIsFile(outputPlace("new"), st));
}

// Through links, whole or nothing: the temporary lies beside the file the
// links lead to (relative links read from their own folder, a chain of
// them, a link leading to no file yet), and a run that fails leaves that
// file as it was.
TEST_F(Staged, LinksLeadTheTemporaryBesideTheirFile) {
  ASSERT_EQ(mkdir("sub", 0777), 0);
  ASSERT_EQ(mkdir("other", 0777), 0);
  put("sub/real", "old text\n");
  ASSERT_EQ(symlink("../sub/real", "other/hop"), 0);
  ASSERT_EQ(symlink("other/hop", "chain"), 0);
  ASSERT_EQ(symlink("sub/none", "dangling"), 0);
  ASSERT_EQ(symlink("loop2", "loop1"), 0);
  ASSERT_EQ(symlink("loop1", "loop2"), 0);
  struct {
    const char *name, *file;
  } cases[] = {{"chain", "sub/real"}, {"dangling", "sub/none"}};
  for (auto &c : cases) {
    std::string before = text(c.file);
    std::vector<std::string> inSub = names("sub"), here = names();
    StagedOutput s;
    ASSERT_TRUE(openStaged(&s, c.name)) << c.name;
    EXPECT_EQ(names("sub").size(), inSub.size() + 1) << s.temp;
    EXPECT_EQ(names(), here);
    fputs("half", s.f);
    discardStaged(&s);
    EXPECT_EQ(text(c.file), before) << c.name;
    EXPECT_EQ(names("sub"), inSub);
    ASSERT_TRUE(openStaged(&s, c.name));
    fputs("whole\n", s.f);
    ASSERT_TRUE(finishStaged(&s) && commitStaged(&s));
    EXPECT_EQ(text(c.file), "whole\n") << c.name;
    struct stat st;
    ASSERT_EQ(lstat(c.name, &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name;
  }
  EXPECT_EQ(names("sub"), (std::vector<std::string>{"none", "real"}));
  // A link that leads nowhere yet is placed where its file will be.
  ASSERT_EQ(symlink("sub/later", "soon"), 0);
  EXPECT_TRUE(samePlace(outputPlace("soon"), outputPlace("sub/later")));
  StagedOutput s;
  errno = 0;
  EXPECT_FALSE(openStaged(&s, "loop1"));
  EXPECT_EQ(errno, ELOOP);
}

// In a sticky folder that everyone may write, a link owned by another user
// than this one and the folder's owner is never followed (the kernel's
// protected_symlinks rule); one of this user or of the folder's owner is.
// Making links of other users needs root.
TEST_F(Staged, PlantedLinksInSharedFoldersAreRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "links of another user need root";
  ASSERT_EQ(mkdir("shared", 0777), 0);
  ASSERT_EQ(chmod("shared", 01777), 0);
  ASSERT_EQ(mkdir("private", 0700), 0);
  put("private/secret", "root's own\n");
  const uid_t other = 54321, owner = 54322;
  struct {
    const char *link;
    uid_t linkOwner, folderOwner;
    bool refused;
  } cases[] = {{"shared/planted", other, 0, true},    {"shared/dangling", other, 0, true},
               {"shared/mine", 0, 0, false},          {"shared/folders", owner, owner, false},
               {"shared/notsticky", other, 0, false}};
  for (auto &c : cases) {
    ASSERT_EQ(chown("shared", c.folderOwner, 0), 0);
    bool sticky = std::string(c.link) != "shared/notsticky";
    ASSERT_EQ(chmod("shared", sticky ? 01777 : 0777), 0);
    const char *to = std::string(c.link) == "shared/dangling" ? "../private/made" : "../private/secret";
    ASSERT_EQ(symlink(to, c.link), 0);
    ASSERT_EQ(lchown(c.link, c.linkOwner, 0), 0);
    EXPECT_EQ(isPlantedLink(c.link), c.refused) << c.link;
    StagedOutput s;
    errno = 0;
    bool opened = openStaged(&s, c.link);
    EXPECT_EQ(opened, !c.refused) << c.link;
    if (c.refused) {
      EXPECT_EQ(errno, EACCES) << c.link;
    }
    discardStaged(&s);
    EXPECT_EQ(text("private/secret"), "root's own\n") << c.link;
    EXPECT_EQ(names("private"), std::vector<std::string>{"secret"}) << c.link;
  }
  EXPECT_EQ(plantedLinkMessage("shared/planted"),
            "Output file shared/planted is a symbolic link owned by another user in a shared folder.");
}
