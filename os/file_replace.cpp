#include "os/file_replace.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file_append.h"
#include "os/file_descriptor.h"
#include "os/files.h"
#include "os/fitting_name.h"
#include "os/made_name.h"
#include "os/regular_file.h"

namespace {

std::string base_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new file beside the target with a name nobody else uses; none, with `error`
// set, when it cannot.
unique_fd create_temporary(const std::string& target, std::string& temp_name, file_faults* faults, int& error) {
    if (file_faults::take(faults ? &faults->create : nullptr, error)) return unique_fd();
    std::random_device random;
    const std::string prefix = temporary_prefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_name = prefix + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000);
        unique_fd fd(::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd) return fd;
        if (errno != EEXIST) break;
    }
    error = errno;
    return unique_fd();
}

bool write_all(int fd, std::string_view bytes, file_faults* faults, int& error, off_t offset = -1) {
    if (file_faults::take(faults ? &faults->write : nullptr, error)) return false;
    os_result<void> written = ::write_all(fd, bytes, offset);
    if (!written.ok()) error = written.failure().error;
    return written.ok();
}

bool sync_file(int fd, file_faults* faults, int& error) {
    if (file_faults::take(faults ? &faults->sync : nullptr, error)) return false;
    if (::fsync(fd) == 0) return true;
    error = errno;
    return false;
}

void sync_directory(const std::string& path) {
    unique_fd dir(::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) (void)::fsync(dir.get());
}

// The whole contents of a file, or nothing when it cannot be read.
std::optional<std::string> read_all(const std::string& path, int& error) {
    os_result<unique_fd> opened = open_regular_file(path);
    if (!opened) {
        error = opened.failure().error ? opened.failure().error : EINVAL;
        return std::nullopt;
    }
    unique_fd fd = std::move(*opened);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, size_t(n));
    }
    return bytes;
}

// The old file's permission bits, and its owner and group where the system allows.
void keep_identity(int fd, const struct stat& old_st) {
    if (::fchown(fd, old_st.st_uid, old_st.st_gid) != 0) {
        // Not the owner: the group may still be one of the user's.
        (void)::fchown(fd, uid_t(-1), old_st.st_gid);
    }
    (void)::fchmod(fd, old_st.st_mode & 07777);
}

// Writes `bytes` as a complete new file at `name` (through a temporary file renamed into
// place): beside the file with the old file's identity, in the user's own directory with the
// old file's permission bits for its owner at most.
std::optional<int> write_copy(const std::string& name, std::string_view bytes, const struct stat& old_st,
                              bool in_own_directory) {
    std::string temp_name;
    int error = 0;
    unique_fd fd = create_temporary(name, temp_name, nullptr, error);
    if (!fd) return error;
    if (in_own_directory) (void)::fchmod(fd.get(), old_st.st_mode & 0600);
    else keep_identity(fd.get(), old_st);
    bool ok = write_all(fd.get(), bytes, nullptr, error) && sync_file(fd.get(), nullptr, error);
    if (int closing = fd.close(); closing && ok) {
        ok = false;
        error = closing;
    }
    if (ok && ::rename(temp_name.c_str(), name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp_name.c_str());
        return error;
    }
    sync_directory(name);
    return std::nullopt;
}

// Keeps a complete copy of `target`'s present contents as its backup, beside it or else in
// the backup directory. Returns the copy's name, or "" with the error number in `error`.
std::string copy_to_backup(const std::string& target, const struct stat& old_st, const replace_options& options,
                           int& error) {
    auto old_bytes = read_all(target, error);
    if (!old_bytes) return "";
    const std::string beside = backup_name(target);
    auto failed = write_copy(beside, *old_bytes, old_st, false);
    if (!failed) return beside;
    error = *failed;
    if (options.backup_directory.empty()) return "";
    // The user's own directory: nobody else may read the copies in it.
    if (::mkdir(options.backup_directory.c_str(), 0700) != 0 && errno == ENOENT) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(options.backup_directory).parent_path(), ec);
        (void)::mkdir(options.backup_directory.c_str(), 0700);
    }
    const std::string elsewhere = backup_name_in(options.backup_directory, target);
    if (!write_copy(elsewhere, *old_bytes, old_st, true)) return elsewhere;
    return "";
}

// A second name for the old file, to become its backup once the new file is in place (the
// cheap way: one hard link). Returns the temporary name, or "" when no link can be made.
std::string link_for_backup(const std::string& target) {
    std::random_device random;
    const std::string prefix = temporary_prefix(backup_name(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000);
        if (::link(target.c_str(), name.c_str()) == 0) return name;
        if (errno != EEXIST) break;
    }
    return "";
}

// Keeps the old file as its backup when the new one has just taken its place: the second
// name made before becomes NAME~. Returns the reason when it cannot.
std::string link_becomes_backup(const std::string& link_name, const std::string& target) {
    if (::rename(link_name.c_str(), backup_name(target).c_str()) == 0) return "";
    const int error = errno;
    ::unlink(link_name.c_str());
    return system_reason(error);
}

// The existing file at `target` opened to be written: where the programs made the name, a
// final link at it only where may_follow_final_link allows it, checked at the open.
os_result<unique_fd> open_existing(const std::string& target, int flags, bool made_name, const char* step) {
    if (made_name) {
        os_result<unique_fd> fd = open_made_name(target, flags, 0);
        if (!fd && fd.failure().error != 0) return os_failure{step, fd.failure().error, target};
        return fd;
    }
    unique_fd fd(::open(target.c_str(), flags | O_CLOEXEC));
    if (!fd) return os_failure{step, errno, target};
    return fd;
}

// The new contents written over the old file itself: the space reserved first, the file cut
// to the new size last, flushed, and read back to check that the whole of it is there. A
// failure once the writing began sets done.file_changed.
os_result<void> rewrite_in_place(const std::string& target, std::string_view bytes, file_faults* faults,
                                 bool made_name, replace_report& done) {
    int error = 0;
    os_result<unique_fd> opened = open_existing(target, O_RDWR | O_NOCTTY, made_name, "opening the file for writing");
    if (!opened) return opened.failure();
    unique_fd fd = std::move(*opened);
    auto fail = [&](const char* step, int err, bool changed) {
        done.file_changed = changed;
        return os_failure{step, err, target};
    };
    if (!bytes.empty()) {
        int reserved = ::posix_fallocate(fd.get(), 0, off_t(bytes.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) return fail("reserving the space", reserved, false);
    }
    if (!write_all(fd.get(), bytes, faults, error, 0)) return fail("writing", error, true);
    if (::ftruncate(fd.get(), off_t(bytes.size())) != 0) return fail("cutting the file to its new size", errno, true);
    if (!sync_file(fd.get(), faults, error)) return fail("flushing to disk", error, true);
    std::string back(bytes.size() + 1, '\0');
    ssize_t got = ::pread(fd.get(), back.data(), back.size(), 0);
    if (got != ssize_t(bytes.size()) || std::string_view(back.data(), bytes.size()) != bytes)
        return fail("checking what was written", got < 0 ? errno : EIO, true);
    if (int closing = fd.close()) return fail("closing", closing, true);
    return {};
}

}  // namespace

std::string resolve_links(const std::string& path) {
    std::string target = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char buffer[PATH_MAX];
        ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
        if (n <= 0) break;
        std::string link(buffer, size_t(n));
        if (link[0] == '/' || target.find('/') == std::string::npos) target = link;
        else target = directory_of(target) + "/" + link;
    }
    return target;
}

os_result<void> replace_file(const std::string& path, std::string_view bytes, file_faults* faults,
                             const replace_options& options, replace_report* report) {
    replace_report local_report;
    replace_report& done = report ? *report : local_report;
    done = replace_report{};
    if (options.only_by_rename) {
        os_result<prepared_file> prepared = prepare_replacement(path, bytes, faults, options);
        if (!prepared) return prepared.failure();
        return put_in_place(*prepared, faults, options.sync_directory);
    }
    if (options.made_name && !may_follow_final_link(path)) return os_failure{foreign_link_refused, 0, path};
    const std::string target = resolve_links(path);
    auto failed = [&](const char* step, int error) { return os_failure{step, error, target}; };
    struct stat old_st;
    bool had_old = ::stat(target.c_str(), &old_st) == 0;

    int error = 0;
    // At a name the programs make, only a regular file is theirs to write: a FIFO, a device
    // or a socket there is left alone (a replacement only by a rename, above, puts a file in its place).
    if (had_old && options.made_name && !S_ISREG(old_st.st_mode))
        return os_failure{not_a_file_step(old_st.st_mode), 0, target};
    if (had_old && !S_ISREG(old_st.st_mode) && !S_ISDIR(old_st.st_mode)) {
        // A device or a pipe is written to, never replaced by a plain file.
        os_result<unique_fd> opened = open_existing(target, O_WRONLY | O_TRUNC, options.made_name, "opening");
        if (!opened) return opened.failure();
        unique_fd device = std::move(*opened);
        bool written = write_all(device.get(), bytes, faults, error);
        if (int closing = device.close(); closing && written) return failed("closing", closing);
        if (!written) return failed("writing", error);
        return {};
    }
    const bool keep = had_old && old_st.st_size > 0;  // an empty old file is no book to keep

    // A rename would give the file a new identity: where that changes what the user has,
    // the file is rewritten in place.
    bool in_place = had_old && S_ISREG(old_st.st_mode) && old_st.st_nlink > 1;
    std::string temp_name;
    unique_fd fd;
    // Until the new file is in place, a failure takes the temporary file away again.
    auto give_up = [&](const char* step, int err) {
        fd.reset();
        ::unlink(temp_name.c_str());
        return failed(step, err);
    };
    if (!in_place) {
        fd = create_temporary(target, temp_name, faults, error);
        if (!fd && had_old && S_ISREG(old_st.st_mode) && (error == EACCES || error == EPERM))
            in_place = true;  // the directory takes no new file
        else if (!fd)
            return failed("creating a temporary file beside it", error);
    }
    if (fd && had_old) {
        keep_identity(fd.get(), old_st);
        struct stat new_st;
        const bool known = ::fstat(fd.get(), &new_st) == 0;
        if (known && (new_st.st_uid != old_st.st_uid || new_st.st_gid != old_st.st_gid)) {
            // The new file could not take the old one's owner or group.
            fd.reset();
            ::unlink(temp_name.c_str());
            in_place = true;
        } else if (known && (new_st.st_mode & 07777) != (old_st.st_mode & 07777) &&
                   ::fchmod(fd.get(), old_st.st_mode & 07777) != 0) {
            return give_up("keeping the permissions", errno);
        }
    } else if (fd) {
        // A new file gets the usual mode for new files.
        mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd.get(), 0666 & ~mask);
    }

    if (in_place) {
        done.in_place = true;
        if (keep) {
            int why = 0;
            done.backup = copy_to_backup(target, old_st, options, why);
            if (done.backup.empty()) return failed("keeping a copy of the old file first", why);
        }
        return rewrite_in_place(target, bytes, faults, options.made_name, done);
    }

    if (!write_all(fd.get(), bytes, faults, error)) return give_up("writing", error);
    const bool along = options.flush_along && options.flush_along->send_before_flush_of(fd.get());
    if (!sync_file(fd.get(), faults, error)) return give_up("flushing to disk", error);
    if (along) options.flush_along->flushed_along();
    if (int closing = fd.close()) return give_up("closing", closing);

    // The old file becomes the backup once the new one is in place: a second name for it now,
    // or, where the file system has no hard links, a copy of it.
    std::string backup_link;
    if (options.keep_backup && keep) {
        backup_link = link_for_backup(target);
        if (backup_link.empty()) {
            int why = 0;
            done.backup = copy_to_backup(target, old_st, options, why);
            if (done.backup.empty()) done.no_backup_reason = system_reason(why);
        }
    }
    if (file_faults::take(faults ? &faults->rename : nullptr, error) ||
        (::rename(temp_name.c_str(), target.c_str()) != 0 && (error = errno))) {
        if (!backup_link.empty()) ::unlink(backup_link.c_str());
        return give_up("putting the new file in place", error);
    }
    if (!backup_link.empty()) {
        done.no_backup_reason = link_becomes_backup(backup_link, target);
        if (done.no_backup_reason.empty()) done.backup = backup_name(target);
    }
    // Make the rename itself durable; the new contents are in place whatever this says.
    if (options.sync_directory) sync_directory(target);
    return {};
}

void flush_directory_of(const std::string& path) { sync_directory(path); }

void prepared_file::drop() {
    fd_.reset();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

os_result<prepared_file> prepare_replacement(const std::string& path, const file_pieces& pieces, file_faults* faults,
                                             const replace_options& options) {
    if (options.made_name && !may_follow_final_link(path)) return os_failure{foreign_link_refused, 0, path};
    prepared_file file;
    file.target_ = resolve_links(path);
    if (file.target_ != path)
        for (const std::string& kept : options.never_onto)
            if (leads_to(file.target_, kept)) return os_failure{link_onto_kept_file_refused, 0, path};
    int error = 0;
    file.fd_ = create_temporary(file.target_, file.temp_, faults, error);
    if (!file.fd_) {
        file.temp_.clear();
        return os_failure{"creating a temporary file beside it", error, file.target_};
    }
    // Whatever stands at the name now (a file with other names, a pipe, a device) is
    // replaced; a file there passes on its permission bits, owner and group where it can.
    struct stat old_st;
    if (::stat(file.target_.c_str(), &old_st) == 0 && S_ISREG(old_st.st_mode)) {
        keep_identity(file.fd_.get(), old_st);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(file.fd_.get(), 0666 & ~mask);
    }
    if (file_faults::take(faults ? &faults->write : nullptr, error)) return os_failure{"writing", error, file.target_};
    // Small pieces gathered, a large one written from where it lies.
    constexpr size_t gathered = 64u << 10;
    std::string buffer;
    bool written = true;
    auto send = [&](std::string_view bytes) {
        written = written && write_all(file.fd_.get(), bytes, nullptr, error);
        return written;
    };
    pieces([&](std::string_view piece) {
        if (buffer.size() + piece.size() <= gathered) {
            if (buffer.capacity() < gathered) buffer.reserve(gathered);
            buffer += piece;
            return true;
        }
        if (!buffer.empty() && !send(buffer)) return false;
        buffer.clear();
        if (piece.size() >= gathered) return send(piece);
        buffer += piece;
        return true;
    });
    if (written && !buffer.empty()) send(buffer);
    if (!written) return os_failure{"writing", error, file.target_};
    // On its way to the disk while the caller does something else.
    (void)::sync_file_range(file.fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    return file;
}

os_result<prepared_file> prepare_replacement(const std::string& path, std::string_view bytes, file_faults* faults,
                                             const replace_options& options) {
    return prepare_replacement(
        path, [bytes](const std::function<bool(std::string_view)>& write) { write(bytes); }, faults, options);
}

bool prepared_file::send_before_flush_of(int other) {
    if (!fd_) return false;
    struct stat theirs;
    if (::fstat(other, &theirs) != 0 || !one_ordered_journal(fd_.get(), theirs.st_dev)) return false;
    return ::sync_file_range(fd_.get(), 0, 0,
                             SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0;
}

os_result<void> put_in_place(prepared_file& file, file_faults* faults, bool sync_directory_after) {
    int error = 0;
    auto give_up = [&](const char* step, int err) {
        file.drop();
        return os_failure{step, err, file.target_};
    };
    if (!file.fd_ || file.temp_.empty()) return give_up("writing", EBADF);
    if (file.flushed_ ? file_faults::take(faults ? &faults->sync : nullptr, error)
                      : !sync_file(file.fd_.get(), faults, error))
        return give_up("flushing to disk", error);
    if (int closing = file.fd_.close()) return give_up("closing", closing);
    if (file_faults::take(faults ? &faults->rename : nullptr, error) ||
        (::rename(file.temp_.c_str(), file.target_.c_str()) != 0 && (error = errno)))
        return give_up("putting the new file in place", error);
    file.temp_.clear();
    if (sync_directory_after) sync_directory(file.target_);
    return {};
}

bool remove_plain_file(const std::string& path, const replace_options& options) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return false;
    if (options.keep_backup && S_ISREG(st.st_mode) && st.st_size > 0) {
        // The last contents stay as NAME~: the file itself renamed when it has no other name.
        const std::string backup = backup_name(path);
        if (st.st_nlink == 1 && ::rename(path.c_str(), backup.c_str()) == 0) {
            sync_directory(path);
            return true;
        }
        int why = 0;
        (void)copy_to_backup(path, st, options, why);
    }
    return ::unlink(path.c_str()) == 0;
}

std::string backup_name(const std::string& path) { return fitting_name(path, "~"); }

std::string backup_name_in(const std::string& directory, const std::string& path) {
    std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    for (char& c : absolute)
        if (c == '/') c = '%';
    return directory + "/" + fitting_name(absolute, "~");
}

std::string temporary_prefix(const std::string& target) {
    // Room for the "<process id>-<number>" that follows.
    return directory_of(target) + "/" + fitting_name("." + base_of(target), ".new-", temporary_number_room);
}

replace_options book_backup_options(const environment& env) {
    auto value = [&](const char* name) {
        auto found = env.find(name);
        return found == env.end() ? std::string() : found->second;
    };
    replace_options options;
    options.keep_backup = true;
    options.backup_directory = user_state_directory(value("XDG_STATE_HOME"), value("HOME"));
    return options;
}

std::string user_state_directory(const std::string& xdg_state_home, const std::string& home) {
    if (!xdg_state_home.empty() && xdg_state_home[0] == '/') return xdg_state_home + "/kov";
    if (!home.empty()) return home + "/.local/state/kov";
    return "";
}
