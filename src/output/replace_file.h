#pragma once

#include <stdexcept>
#include <string>

// Why replace_file wrote nothing. what() is one line in the user's words.
class ReplaceFileError : public std::runtime_error {
public:
    enum class Kind {
        // The path names a directory, a device, a FIFO, a socket or a file of
        // the kernel's own file systems (/proc, /sys and their kin).
        not_regular_file,
        // A system call failed; reason() is the system's text for its errno.
        system_call,
    };

    static ReplaceFileError not_regular_file(const std::string& path);
    static ReplaceFileError system_call(const std::string& path, int error_number);

    Kind kind() const { return error_kind; }
    // The path as the caller gave it.
    const std::string& path() const { return file_path; }
    // The failing call's errno; 0 for not_regular_file.
    int error_number() const { return number; }
    // strerror of that errno, taken when the call failed; empty for
    // not_regular_file.
    const std::string& reason() const { return reason_text; }

private:
    ReplaceFileError(Kind kind, std::string path, int error_number, std::string reason,
                     const std::string& message);

    Kind error_kind;
    std::string file_path;
    int number;
    std::string reason_text;
};

// Makes `content` the whole of the regular file at `path`, creating the file
// when it is missing. A symbolic link is followed to the file it names; the
// link stays a link and its target is replaced. Anything that is not a
// regular file is refused before anything is written.
//
// The bytes go to a new file beside the target, which is synced and then
// renamed over it, so a failure at any step before the rename leaves an
// existing file as it was and removes what was written. Where the file
// system allows, the new file has no name until it is complete, so that an
// export killed halfway leaves nothing; elsewhere the temporary files of
// exports to the same target that were killed are removed when the next one
// starts. An existing file keeps its permission bits,
// and its owner and group where the process may give them. Other hard links
// to an existing file keep the old contents. A file the process may not
// write is refused even where its directory would allow the rename.
//
// Throws ReplaceFileError naming the failing call's own reason.
void replace_file(const std::string& path, const std::string& content);
