// Where an output will land, so that two names of one file are found before
// anything is written: a second name would otherwise overwrite the first
// output, or mix the two.
#pragma once
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

struct OutputPlace {
  bool regular = false;  // an existing regular file (links followed): dev and ino name it
  bool special = false;  // an existing file of another kind (a device, a FIFO, a directory)
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;      // absolute, links resolved; empty when it cannot be worked out
};

// The place of an output file name as things stand now. A name that does not
// exist yet (or a link that leads nowhere yet) is placed by its folder
// (resolved) and its last component.
OutputPlace outputPlace(const char *name);

// The file a write to name lands in: name with its symbolic links followed
// one by one (the last may lead to a file not made yet). False, errno set,
// for a loop of links (ELOOP) or a link that is not followed (EACCES, and
// *planted set): one in a sticky folder that everyone may write (such as
// /tmp), owned neither by this user nor by the folder's owner. Another user
// may have planted it there, so it is refused as the kernel's
// protected_symlinks rule refuses it, whether or not the kernel has the
// rule on.
bool followOutputLinks(const char *name, std::string *dest, bool *planted);

// Whether following name meets such a planted link.
bool isPlantedLink(const char *name);

// "Output file NAME is a symbolic link owned by another user in a shared folder."
std::string plantedLinkMessage(const char *name);

// Whether two outputs land in one file: the same existing regular file, or
// the same path where one of them does not exist yet. A device or a FIFO is
// never one file with anything: writing it twice destroys nothing.
bool samePlace(const OutputPlace &a, const OutputPlace &b);

// Whether the output would overwrite the input of that status.
bool placeIsFile(const OutputPlace &p, const struct stat &input);
