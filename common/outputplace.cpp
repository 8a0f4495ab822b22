/*
 * Resolves output names to a place, which is compared by device and inode where both files exist
 * and by resolved path otherwise. outputPlace tries the existing file first and calls
 * followOutputLinks only for a link whose target cannot be reached. That walk goes one link at a
 * time, so that each link's owner and folder are looked at before it is followed.
 */
#include "outputplace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "output.h"

// realpath as a string; empty when the name cannot be resolved.
static std::string resolved(const char *name) {
  char *p = realpath(name, nullptr);
  if (!p) return "";
  std::string s(p);
  free(p);
  return s;
}

OutputPlace outputPlace(const char *name) {
  OutputPlace p;
  struct stat st;
  if (stat(name, &st) == 0) {
    p.regular = S_ISREG(st.st_mode);
    p.special = !p.regular;
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    p.path = resolved(name);
    return p;
  }
  std::string n(name);
  struct stat link;
  if (lstat(name, &link) == 0) {
    // A link that leads nowhere yet: placed where a write would make its file.
    bool planted = false;
    // stat failed but lstat did not, so only a link goes on. Otherwise the path stays empty, which
    // samePlace matches with nothing.
    if (!S_ISLNK(link.st_mode) || !followOutputLinks(name, &n, &planted)) return p;
  }
  size_t slash = n.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : n.substr(0, slash);
  std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return p;
  std::string d = resolved(dir.c_str());
  if (!d.empty()) p.path = d + (d == "/" ? "" : "/") + base;
  return p;
}

bool samePlace(const OutputPlace &a, const OutputPlace &b) {
  if (a.special || b.special) return false;
  if (a.regular && b.regular) return a.dev == b.dev && a.ino == b.ino;
  // Reached when at least one side is not an existing regular file, so there is no inode pair to
  // compare.
  return !a.path.empty() && a.path == b.path;
}

bool placeIsFile(const OutputPlace &p, const struct stat &input) {
  struct stat st{};
  st.st_mode = S_IFREG;
  st.st_dev = p.dev;
  st.st_ino = p.ino;
  // st claims a regular file whatever p holds, so p.regular must be tested as well.
  return p.regular && sameRegularFile(st, input);
}

// The folder of a name ("." for none), and the prefix that names a file in it.
static std::string folderOf(const std::string &name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

static std::string linkText(const char *name, size_t size) {
  std::vector<char> buf(size + 2);
  for (;;) {
    ssize_t n = readlink(name, buf.data(), buf.size());
    if (n < 0) return "";
    // readlink cuts a long text silently, so a completely full buffer may be incomplete and is
    // read again at twice the size.
    if ((size_t)n < buf.size()) return std::string(buf.data(), (size_t)n);
    buf.resize(buf.size() * 2);
  }
}

bool followOutputLinks(const char *name, std::string *dest, bool *planted) {
  *planted = false;
  std::string cur(name);
  for (int hops = 0; hops < 40; hops++) {  // the kernel's limit on links in one name
    struct stat st, dir;
    if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *dest = cur;
      return true;
    }
    std::string folder = folderOf(cur);
    if (stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
        st.st_uid != geteuid() && st.st_uid != dir.st_uid) {
      *planted = true;
      errno = EACCES;
      return false;
    }
    std::string to = linkText(cur.c_str(), (size_t)st.st_size);
    if (to.empty()) {
      *dest = cur;  // gone meanwhile: the write finds out
      return true;
    }
    size_t slash = cur.rfind('/');
    // A relative link is read from its own folder: "/a/b" leading to "c/d" becomes "/a/c/d".
    cur = to[0] == '/' || slash == std::string::npos ? to : cur.substr(0, slash + 1) + to;
  }
  errno = ELOOP;
  return false;
}

bool isPlantedLink(const char *name) {
  std::string dest;
  bool planted = false;
  followOutputLinks(name, &dest, &planted);
  // A loop of links leaves planted false, so only the refused kind of link counts here.
  return planted;
}

std::string plantedLinkMessage(const char *name) {
  return std::string("Output file ") + name + " is a symbolic link owned by another user in a shared folder.";
}
