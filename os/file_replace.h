// Replacing a file's contents safely: the file holds either its old or its new contents,
// never a mixture and never nothing, whatever fails on the way; where the file has to be
// rewritten in place, a complete copy of the old contents is kept first.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/environment.h"
#include "os/failure.h"
#include "os/file_descriptor.h"

// Failures to inject into replace_file, for tests. Each step's count says how many of the
// coming calls fail at that step, with the given error number; 0 means the step runs as usual.
struct file_faults {
    struct fault {
        int count = 0;
        int error = 0;
    };
    fault create;  // creating the temporary file
    fault write;
    fault sync;    // flushing the temporary file to disk
    fault rename;  // putting the temporary file in place of the old one

    // True (and the error number in `error`) when this call of the step is to fail.
    static bool take(fault* f, int& error) {
        if (!f || f->count <= 0) return false;
        --f->count;
        error = f->error;
        return true;
    }
};

// How a replacement keeps the old contents.
struct replace_options {
    // Keep the old contents as NAME~ beside the file (one generation, replaced each time);
    // a rewrite in place keeps that copy whatever this says.
    bool keep_backup = false;
    // Where the copy goes when the file's directory takes no new file ("" for nowhere else).
    std::string backup_directory;
    // The programs make this name themselves (a file beside the book, a card file): a final
    // symbolic link at it is followed only where may_follow_final_link allows it, checked
    // again where the file is opened to be written.
    bool made_name = false;
    // A file the programs keep beside the book: only ever replaced by a rename, so that a
    // hard link, a device or a pipe at its name is replaced, never written through; where
    // the directory takes no new file nothing is written.
    bool only_by_rename = false;
    // Files that a final symbolic link at the name may not lead to (the book and its NAME~).
    std::vector<std::string> never_onto{};
    // Flush the directory once the new file is in place. A caller that puts another file in
    // place beside it next may leave that to the last one (flush_directory_of).
    bool sync_directory = true;
    // A file made ready ahead (prepare_replacement) that this file's flush is to take to the
    // disk along with its own (see prepared_file::send_before_flush_of).
    class prepared_file* flush_along = nullptr;
};

// The step of the failure when a final symbolic link leads to one of options.never_onto.
inline constexpr const char* link_onto_kept_file_refused = "it is a symbolic link to the book or its backup copy";

// What a replacement did, also when it failed.
struct replace_report {
    bool in_place = false;
    std::string backup;            // the file now holding the old contents; "" when none
    std::string no_backup_reason;  // why no copy could be kept, when one was asked for (the system's words)
    // A rewrite in place that failed after it began: the file may hold neither version
    // whole, and the old contents are whole in `backup`.
    bool file_changed = false;
};

// Writes `bytes` to a temporary file in the target's directory, flushes it to disk and
// renames it over the target, then flushes the directory. A symbolic link is followed and
// its final target replaced; the old file's permission bits, owner and group are kept (a
// new file gets the usual mode for new files). On failure the old file is as it was and the
// temporary file is removed. A device (such as /dev/null) is written to in place, never
// replaced.
// Where the rename would change what the user has (the directory takes no new file, the new
// file would get another owner or group, the file has more than one hard link) the file is
// rewritten in place instead, after a complete copy of its old contents is kept as NAME~
// (or in `backup_directory`); without that copy nothing is written.
// With options.made_name, a final link another user made is refused ({foreign_link_refused,
// 0}, naming `path`) and its target left unchanged, and anything there that is no regular
// file (a FIFO, a device) is left alone ({not_a_file_step(mode), 0}, os/regular_file.h).
// With options.only_by_rename, none of this: the temporary file is renamed into place (over
// a FIFO too) or nothing is written. A final link that leads to a file of options.never_onto
// is refused ({link_onto_kept_file_refused, 0}).
// The failure names the file it failed on.
os_result<void> replace_file(const std::string& path, std::string_view bytes, file_faults* faults = nullptr,
                             const replace_options& options = {}, replace_report* report = nullptr);

// New contents in pieces (see prepare_replacement).
using file_pieces = std::function<void(const std::function<bool(std::string_view)>& write)>;

// A replacement with options.only_by_rename made ready ahead: the new contents written to
// a temporary file beside the target and on their way to the disk, to be put in place by
// put_in_place (a save of another file meanwhile may take them to stable storage with its
// own: replace_options::flush_along). Dropped unused, it takes its temporary file away.
class prepared_file {
public:
    prepared_file() = default;
    prepared_file(prepared_file&&) noexcept = default;
    prepared_file& operator=(prepared_file&& other) noexcept {
        drop();
        fd_ = std::move(other.fd_);
        temp_ = std::move(other.temp_);
        target_ = std::move(other.target_);
        flushed_ = other.flushed_;
        return *this;
    }
    ~prepared_file() { drop(); }
    const std::string& target() const { return target_; }  // the file it replaces, links followed
    void drop();

    // Just before the flush of `other` (a file being saved): sends this file's data to the
    // disk and waits until it is written there. Where one journal keeps the metadata of
    // every file of the file system (ext4, XFS), the other file's flush then commits this
    // file's size and blocks with its own, and the disk's cache flush that ends it takes this
    // file's data to stable storage too. Returns whether that holds here (the same file
    // system, of such a kind, and the data written without a failure).
    bool send_before_flush_of(int other);
    // The other file's flush succeeded after send_before_flush_of said so: put_in_place
    // need not flush this file again.
    void flushed_along() { flushed_ = true; }

private:
    friend os_result<prepared_file> prepare_replacement(const std::string&, const file_pieces&, file_faults*,
                                                        const replace_options&);
    friend os_result<void> put_in_place(prepared_file&, file_faults*, bool);
    unique_fd fd_;
    std::string temp_, target_;
    bool flushed_ = false;
};

// Checks the name as replace_file does with options.only_by_rename, and writes `bytes` to a
// temporary file beside the target (not yet flushed: put_in_place does that).
os_result<prepared_file> prepare_replacement(const std::string& path, std::string_view bytes, file_faults* faults,
                                             const replace_options& options);
// The same for contents too large to be made whole first: `pieces` hands each piece in turn
// to the writer it is given, and stops when that says false (the writing failed). Small
// pieces are gathered into writes of 64 KB, a large one written as it stands; a fault
// injected at writing counts once for the file.
os_result<prepared_file> prepare_replacement(const std::string& path, const file_pieces& pieces, file_faults* faults,
                                             const replace_options& options);
// Flushes the prepared file (unless a flush of another file took it along), renames it over
// its target and, with `sync_directory`, flushes the directory; on failure the target is as
// it was and the temporary file gone.
os_result<void> put_in_place(prepared_file& file, file_faults* faults = nullptr, bool sync_directory = true);

// Flushes the directory that `path` stands in to disk, so that renames in it last.
void flush_directory_of(const std::string& path);

// Deletes a data file, keeping its last contents as NAME~ when it has any and
// options.keep_backup is set. A symbolic link is deleted itself (its target is left);
// anything else than a file or a link (a device such as /dev/null, a directory) is left
// alone. Returns true when something was deleted.
bool remove_plain_file(const std::string& path, const replace_options& options = {});

// The file a path names once symbolic links are followed (the path itself when it is no link).
std::string resolve_links(const std::string& path);

// The backup copy of a file: its name followed by "~" (a name too long for that shortened
// as os/fitting_name.h says).
std::string backup_name(const std::string& path);

// The backup copy in `directory` of the file at `path`, for when its own directory takes no
// new file: the absolute path with every "/" written as "%", then "~" (as editors do); a
// path too long for one name (a deep one, or a long last name) is shortened as
// os/fitting_name.h says, so that it stays one name, the same for the same path.
std::string backup_name_in(const std::string& directory, const std::string& path);

// The most bytes of the "<process id>-<number>" that follows a temporary prefix.
inline constexpr size_t temporary_number_room = 16;
// Every temporary file a replacement of `target` makes is this followed by
// "<process id>-<number>": "." + NAME + ".new-" beside it, shortened when NAME is too long
// for that (os/fitting_name.h).
std::string temporary_prefix(const std::string& target);

// The options of a data file's saves: NAME~ kept, in the user's state directory (from the
// run's XDG_STATE_HOME and HOME) when the file's directory takes no new file.
replace_options book_backup_options(const environment& env);

// The user's directory for the programs' state: $XDG_STATE_HOME/kov, else $HOME/.local/state/kov
// ("" when neither is set).
std::string user_state_directory(const std::string& xdg_state_home, const std::string& home);
