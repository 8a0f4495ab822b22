/*
 * Works out which file an output name leads to and compares such places. Two existing regular
 * files are compared by device and inode, other pairs by resolved path, and an empty path matches
 * nothing.
 */
#include "outputplace.h"

#include <climits>
#include <cstdlib>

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
  struct stat link;
  if (lstat(name, &link) == 0) return p;  // a dangling link: where it leads is not settled
  std::string n(name);
  size_t slash = n.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : n.substr(0, slash);
  std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
  // Such a name ends in a folder, not in a file that could be created, so the path stays empty.
  if (base.empty() || base == "." || base == "..") return p;
  std::string d = resolved(dir.c_str());
  // The root already ends in a slash: "/" and "x" give "/x", not "//x".
  if (!d.empty()) p.path = d + (d == "/" ? "" : "/") + base;
  return p;
}

bool samePlace(const OutputPlace &a, const OutputPlace &b) {
  if (a.special || b.special) return false;
  if (a.regular && b.regular) return a.dev == b.dev && a.ino == b.ino;
  return !a.path.empty() && a.path == b.path;
}

bool placeIsFile(const OutputPlace &p, const struct stat &input) {
  // Only the type, device and inode are filled in, as sameRegularFile reads nothing else.
  struct stat st{};
  st.st_mode = S_IFREG;
  st.st_dev = p.dev;
  st.st_ino = p.ino;
  return p.regular && sameRegularFile(st, input);
}
