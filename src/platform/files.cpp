#include "platform/files.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/basic.hpp"

namespace ortlux {

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now, for the callers that must see the error of the close.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Fails keeping errno for the caller's message: building the exception must not change it.
[[noreturn]] void fail_here(const char* why) {
  const int err = errno;
  StepFailed failed(why);
  errno = err;
  throw failed;
}

[[noreturn]] void refuse_irregular(const struct stat& st) {
  errno = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
  fail_here("no regular file");
}

[[noreturn]] void fail_line_too_long() {
  errno = LineTooLong;
  fail_here("line too long");
}

bool write_all_at(int fd, const std::string& bytes, off_t from) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, from + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows a chain of symbolic links to the path they end at; a relative link is
// taken from the folder of the link that holds it. The end may not exist yet.
std::string resolve_links(std::string path, struct stat& st, bool& exists) {
  for (int hops = 0;; ++hops) {
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) fail_here("cannot look at the file");
      exists = false;
      return path;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return path;
    }
    if (hops >= 40) {
      errno = ELOOP;
      fail_here("too many links");
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) fail_here("cannot read the link");
    target.resize(static_cast<std::size_t>(n));
    if (target.empty()) {
      errno = ENOENT;
      fail_here("empty link");
    }
    path = target[0] == '/' ? target : folder_of(path) + "/" + target;
  }
}

mode_t current_umask() {
  // The kernel tells it; setting it to read it would change it for a moment for
  // every thread of the program.
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

void sync_folder(const std::string& folder) {
  // Makes the rename itself survive a power cut; where the folder cannot be synced
  // the new file is in place all the same.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// Overwrites an existing file from its start and cuts it to the new length. The space
// is taken before the first old byte is overwritten, so a full disk or a size limit
// fails while the old file is still whole.
void write_in_place(int fd, const struct stat& old, const std::string& content) {
  const off_t size = static_cast<off_t>(content.size());
  if (size > old.st_size) {
    if (::fallocate(fd, 0, 0, size) != 0) {
      const int err = errno;
      if (err != EOPNOTSUPP && err != ENOSYS) {
        // A refused reservation may still have grown the file.
        (void)::ftruncate(fd, old.st_size);
        errno = err;
        fail_here("no room for the new content");
      }
    }
  }
  if (!write_all_at(fd, content, 0) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)
    fail_here("cannot write the file in place");
}

void replace_in_place(Fd& file, const struct stat& old, const std::string& content) {
  write_in_place(file.get(), old, content);
  if (!file.close()) fail_here("cannot write the file in place");
}

}  // namespace

int Open_Regular_For_Reading(const std::string& path) {
  // A device is not even opened (opening one can act on it); the check after the open
  // catches a file swapped in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
    return -1;
  }
  // Non-blocking: a FIFO without a writer would otherwise hold the open forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  const bool looked = ::fstat(fd, &st) == 0;
  if (!looked || !S_ISREG(st.st_mode)) {
    const int err = looked ? (S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile) : errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

LineReader::LineReader(const std::string& path) {
  fd_ = Open_Regular_For_Reading(path);
  if (fd_ < 0) fail_here("cannot open the file");
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::next(std::string& line) {
  std::size_t searched = pos_;
  for (;;) {
    const auto lf = buf_.find('\n', searched);
    if (lf != std::string::npos) {
      if (lf - pos_ > MaxLineBytes) fail_line_too_long();
      line.assign(buf_, pos_, lf - pos_);
      pos_ = lf + 1;
      return true;
    }
    if (buf_.size() - pos_ > MaxLineBytes) fail_line_too_long();
    if (eof_) {
      if (pos_ >= buf_.size()) return false;
      line.assign(buf_, pos_, std::string::npos);
      pos_ = buf_.size();
      return true;
    }
    // Keep only the line being read, then read the next block behind it.
    buf_.erase(0, pos_);
    pos_ = 0;
    searched = buf_.size();
    constexpr std::size_t Block = 8192;
    buf_.resize(searched + Block);
    ssize_t n;
    do {
      n = ::read(fd_, buf_.data() + searched, Block);
    } while (n < 0 && errno == EINTR);
    buf_.resize(searched + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n < 0) fail_here("cannot read the file");
    if (n == 0) eof_ = true;
  }
}

void Write_File_Replacing(const std::string& path, const std::string& content) {
  struct stat old {};
  bool exists = false;
  const std::string target = resolve_links(path, old, exists);
  if (exists && !S_ISREG(old.st_mode)) refuse_irregular(old);

  // Opening the old file for writing asks the system whether this user may change
  // it: a file its owner protected stays as it is, whatever the folder allows.
  Fd in_place;
  if (exists) {
    in_place.reset(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (in_place.get() < 0) fail_here("the file may not be written");
    if (::fstat(in_place.get(), &old) != 0) fail_here("cannot look at the file");
    if (!S_ISREG(old.st_mode)) refuse_irregular(old);
  }

  const std::string folder = folder_of(target);
  // A short name of its own: the target's name may already use all NAME_MAX bytes.
  std::string tmp = folder + "/.ortlux-XXXXXX";
  Fd out(::mkstemp(tmp.data()));
  if (out.get() < 0) {
    const int err = errno;
    if (exists && (err == EACCES || err == EPERM)) return replace_in_place(in_place, old, content);
    errno = err;
    fail_here("cannot create the file");
  }
  auto give_up = [&](const char* why) {
    const int err = errno;
    out.reset();
    ::unlink(tmp.c_str());
    errno = err;
    fail_here(why);
  };
  if (exists) {
    // A file of another owner (or group) stays theirs, and a file with further names
    // keeps them: a new file would belong to this user, and the other names would keep
    // the old bytes. Where the new file cannot be given the old owner, the old file is
    // changed where it is.
    struct stat fresh {};
    if (::fstat(out.get(), &fresh) != 0) give_up("cannot look at the new file");
    const bool owner_kept = (fresh.st_uid == old.st_uid && fresh.st_gid == old.st_gid) ||
                            ::fchown(out.get(), old.st_uid, old.st_gid) == 0;
    if (!owner_kept || old.st_nlink > 1) {
      out.reset();
      ::unlink(tmp.c_str());
      return replace_in_place(in_place, old, content);
    }
  }
  in_place.reset();

  // mkstemp creates 0600: the new file gets the old file's mode, or for a new file
  // what the user's umask allows.
  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~current_umask());
  if (::fchmod(out.get(), mode) != 0) give_up("cannot set the mode");
  if (!write_all_at(out.get(), content, 0)) give_up("cannot write the file");
  // Synced before the rename: after a power cut the name holds the old or the new bytes.
  if (::fsync(out.get()) != 0) give_up("cannot sync the file");
  if (!out.close()) give_up("cannot close the file");
  if (::rename(tmp.c_str(), target.c_str()) != 0) give_up("cannot rename the file");
  sync_folder(folder);
}

bool Same_File(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::FILE* Open_For_Writing(const std::string& path) {
  // No O_TRUNC: only a regular file is emptied, and only once it is known to be one.
  // O_NONBLOCK makes a FIFO without a reader fail with ENXIO instead of waiting.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0)) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return f;
}

bool Write_Chunk(std::FILE* f, const std::string& bytes) {
  // A pipe whose reader has gone raises SIGPIPE, which would end the program: the
  // signal is held while writing and a pending one taken back, so the write just fails.
  sigset_t pipe_only, before;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigemptyset(&pending);
  const bool held = ::pthread_sigmask(SIG_BLOCK, &pipe_only, &before) == 0;
  const bool was_pending = held && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
  const int err = errno;
  if (held) {
    if (!ok && err == EPIPE && !was_pending) {
      const timespec now{0, 0};
      ::sigtimedwait(&pipe_only, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  if (!ok) std::clearerr(f);
  errno = err;
  return ok;
}

std::string Errno_Text(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "keine Berechtigung";
    case ENOENT: return "die Datei gibt es nicht";
    case EISDIR: return "das ist ein Verzeichnis";
    case ENOTDIR: return "ein Teil des Pfades ist kein Verzeichnis";
    case ELOOP: return "zu viele symbolische Verknüpfungen";
    case ENAMETOOLONG: return "der Name ist zu lang";
    case EROFS: return "das Dateisystem ist schreibgeschützt";
    case ENOSPC: return "kein Platz mehr auf dem Datenträger";
    case EDQUOT: return "das Speicherkontingent (Quota) ist erschöpft";
    case EFBIG: return "die Datei wird zu groß";
    case ENXIO: return "niemand liest aus dieser Pipe (FIFO), oder das Gerät ist nicht vorhanden";
    case EPIPE: return "niemand liest mehr aus dieser Pipe";
    case ENODEV: return "das Gerät ist nicht vorhanden";
    case EBUSY: return "die Datei oder das Gerät wird gerade benutzt";
    case ETXTBSY: return "die Datei ist ein laufendes Programm";
    case EIO: return "Ein-/Ausgabefehler beim Zugriff auf den Datenträger";
    case EMFILE: return "das Programm hat zu viele Dateien offen";
    case ENFILE: return "das System hat zu viele Dateien offen";
    case ENOMEM: return "nicht genug Arbeitsspeicher";
    case EINTR: return "der Zugriff wurde unterbrochen";
    case EAGAIN: return "die Datei ist gerade nicht bereit (sie würde blockieren)";
    case EEXIST: return "die Datei gibt es schon";
    case ENOTEMPTY: return "das Verzeichnis ist nicht leer";
    case EXDEV: return "die Datei liegt auf einem anderen Datenträger";
    case EMLINK: return "zu viele Verknüpfungen auf die Datei";
    case NotRegularFile: return "keine gewöhnliche Datei";
    case LineTooLong: return "eine Zeile ist zu lang";
    case EINVAL: return "ungültiger Aufruf";
    case EBADF: return "die Datei ist nicht zum Schreiben geöffnet";
    case EFAULT: return "ungültige Speicheradresse";
    case EOPNOTSUPP: return "das Dateisystem kann das nicht";
    case ESTALE: return "die Netzwerkdatei ist nicht mehr gültig";
    case ETIMEDOUT: return "keine Antwort in der vorgesehenen Zeit";
    case ENOTTY: return "das Gerät kann das nicht (keine Terminal-Schnittstelle)";
    case EOVERFLOW: return "die Datei ist zu groß für dieses Programm";
    default: return "Systemfehler Nr. " + std::to_string(err);
  }
}

}  // namespace ortlux
