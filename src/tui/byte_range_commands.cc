/*
 * Moves bytes between the address space and a typed answer, a file, the memory clipboard or an
 * external program. read_range() and store_range() transfer one byte at a time and stop at the
 * first refusal, while zero_bytes() has its own loop that carries on past refusals. Files go
 * through write_and_close() and read_and_close(), which close them whether or not the transfer
 * worked. The transfer loops report to a Progress object, whose pace comes from progress_clock(),
 * and each command ends with a status message that replaces the running count.
 */
#include "tui/byte_range_commands.h"

#include "base/settings.h"
#include "expr/evaluate.h"
#include "host/host_files.h"
#include "mem/address_space.h"
#include "tui/prompts.h"
#include "tui/screen.h"
#include "tui/show_as.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both text limits leave out the terminating NUL, so the buffers for answers and commands are
// declared one larger.
constexpr int answer_max = 100;
constexpr int command_max = 200;
// Leaves out the zero that zero_terminate appends; enter_new_bytes() keeps one more element for
// it.
constexpr std::size_t new_bytes_max = 100;

std::time_t wall_clock() {
    return std::time(nullptr);
}

// "%s 0x%08x bytes ..." at the start and then at most once a second.
class Progress {
  public:
    // The first message is shown at once, with a count of 0, and show() also starts the one-second
    // pacing. The word is kept as a pointer, so it must outlive the object; callers pass literals.
    explicit Progress(const char* word) : word_(word) { show(0); }
    void done(std::size_t bytes) {
        // Compares for a change, not for a later time, so messages go on even if the clock is set
        // back. The last count may never be shown; the command's own result message gives the
        // total.
        if (progress_clock()() != shown_at_) show(bytes);
    }

  private:
    void show(std::size_t bytes) {
        char text[64];
        std::snprintf(text, sizeof text, "%s 0x%08zx bytes ...", word_, bytes);
        show_status(text);
        refresh_screen();
        shown_at_ = progress_clock()();
    }
    const char* word_;
    std::time_t shown_at_ = 0;
};

// A false return has already put its message on the status line, so callers just return 0. `max`
// is one less than the size of the buffer.
bool ask(const char* prompt, char* answer, int max) {
    if (prompt_text(prompt, answer, max)) return true;
    show_status("aborted");
    return false;
}

// The bytes from `address` up to the first that cannot be read.
std::vector<uint8_t> read_range(uint64_t address, uint64_t count) {
    std::vector<uint8_t> bytes;
    // Both callers compare count with byte_range_max first, so this reserves 4 MiB at most.
    bytes.reserve(count);
    Progress progress("exported");
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t byte = 0;
        // A short result is not an error here: callers take bytes.size() as the length that was
        // really read.
        if (!address_space().fetch_byte(address + i, byte)) break;
        bytes.push_back(byte);
        progress.done(bytes.size());
    }
    return bytes;
}

// How many of the bytes were stored before the first refusal.
std::size_t store_range(uint64_t address, const uint8_t* bytes, std::size_t count,
                        const char* word) {
    Progress progress(word);
    for (std::size_t i = 0; i < count; ++i) {
        // The index of the refused byte equals the number stored before it: a refusal at i = 3
        // returns 3, with bytes 0 to 2 already changed.
        if (!address_space().store_byte(address + i, bytes[i])) return i;
        progress.done(i + 1);
    }
    return count;
}

// `format` must take an unsigned count first and may then take a string. A format without the %s,
// as in edit_bytes_externally(), simply leaves `where` unused.
void show_result(const char* start, uint64_t address, const char* format, std::size_t count,
                 const char* where = "") {
    // Room for a name of up to answer_max characters plus the fixed words; snprintf cuts anything
    // longer.
    char tail[command_max + 64];
    std::snprintf(tail, sizeof tail, format, unsigned(count), where);
    show_status((start + address_text(address) + tail).c_str());
}

// Writes the bytes and closes the file; false on any short write.
bool write_and_close(std::FILE* file, const std::vector<uint8_t>& bytes) {
    bool good = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short fwrite.
    // Its result counts too, because buffered bytes may fail to reach the disk only at this point.
    return (std::fclose(file) == 0) && good;
}

// Keeps an oversized file apart from a failed read, so that paste_bytes() can give each its own
// message.
enum class FileRead { done, too_big, short_read };

// Reads the file's first `limit` bytes (all of it when smaller) and closes
// it; more than byte_range_max bytes are not read at all.
FileRead read_and_close(std::FILE* file, uint64_t limit, std::vector<uint8_t>& bytes) {
    struct stat st {};
    FileRead result = FileRead::short_read;
    if (::fstat(::fileno(file), &st) == 0) {
        // The limit is applied before the size check, so a huge file is accepted when only a small
        // range is wanted: with a limit of 16, a 10 MiB file gives 16 bytes.
        const uint64_t length = std::min<uint64_t>(uint64_t(st.st_size), limit);
        if (length > byte_range_max) {
            result = FileRead::too_big;
        } else {
            bytes.resize(length);
            // An empty file or a limit of 0 asks for no bytes and gets none, which counts as done.
            if (std::fread(bytes.data(), 1, length, file) == length) result = FileRead::done;
        }
    }
    std::fclose(file);
    return result;
}

// A temporary file that is removed when it goes out of scope.
class TempFile {
  public:
    // Not copyable, since two owners of one path would both unlink it.
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        // An empty path means that no file was made, so there is nothing to remove.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    std::FILE* create() { return make_temp_file(path_, "wb"); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace

// The optional keeps "nothing copied yet" apart from a copy of zero bytes: the first makes a paste
// fail, the second pastes nothing and succeeds.
std::optional<std::vector<uint8_t>>& memory_clipboard() {
    static std::optional<std::vector<uint8_t>> clipboard;
    return clipboard;
}

void release_memory_clipboard() {
    memory_clipboard().reset();
}

// Returns a reference so that the clock can be replaced by assignment; it starts out as
// wall_clock.
ProgressClock& progress_clock() {
    static ProgressClock clock = wall_clock;
    return clock;
}

int enter_new_bytes(uint64_t address, uint64_t count, bool zero_terminate) {
    char answer[answer_max + 1];
    if (!ask("new value: ", answer, answer_max)) return 0;
    uint8_t bytes[new_bytes_max + 1];
    std::size_t size = new_bytes_max;
    if (!parse_bytes_text(answer, true, bytes, size)) return 0;
    // Added before the cut to `count`, so the zero is dropped when the typed bytes already fill
    // the range: 4 typed bytes in a range of 4 store no terminator.
    if (zero_terminate) bytes[size++] = 0;
    if (size > count) size = std::size_t(count);
    for (std::size_t i = 0; i < size; ++i) {
        if (!address_space().store_byte(address + i, bytes[i])) {
            show_status("can't apply changes");
            return 0;
        }
    }
    show_status("applied changes");
    return 1;
}

int copy_bytes(uint64_t address, uint64_t count) {
    if (count > byte_range_max) {
        show_status("too much data to copy");
        return 0;
    }
    // The bytes are read before the destination is asked for, so an aborted prompt costs a read
    // but changes nothing.
    std::vector<uint8_t> bytes = read_range(address, count);
    // Clears the progress count before the prompt appears.
    show_status("");
    char name[answer_max + 1];
    if (!ask("copy to: ", name, answer_max)) return 0;
    // Taken now because the clipboard branch moves the vector away before the result is shown.
    const std::size_t copied = bytes.size();
    const char* destination = "memory clipboard";
    if (*name) {
        std::FILE* file = std::fopen(name, "wb");
        if (!file) {
            show_status("can't create file");
            return 0;
        }
        if (!write_and_close(file, bytes)) {
            // Leaves no partly written file behind.
            std::remove(name);
            show_status("can't write file");
            return 0;
        }
        destination = name;
    } else {
        memory_clipboard() = std::move(bytes);
    }
    show_result("copied ", address, " length 0x%08x to %s", copied, destination);
    return 1;
}

int paste_bytes(uint64_t address, uint64_t count) {
    char name[answer_max + 1];
    if (!ask("paste from: ", name, answer_max)) return 0;
    std::vector<uint8_t> file_bytes;
    // Points at either source, so the clipboard is pasted without being copied and stays available
    // for another paste.
    const std::vector<uint8_t>* bytes = &file_bytes;
    std::size_t length = 0;
    const char* source = "memory clipboard";
    const char* word = "pasted";
    if (*name) {
        std::FILE* file = std::fopen(name, "rb");
        if (!file) {
            show_status("can't open file");
            return 0;
        }
        // The range length is the limit, so a longer file is cut to the range and a shorter one
        // leaves the rest of the range alone.
        const FileRead read = read_and_close(file, count, file_bytes);
        if (read != FileRead::done) {
            show_status(read == FileRead::too_big ? "too much data to paste" : "can't read file");
            return 0;
        }
        length = file_bytes.size();
        source = name;
        word = "imported";
    } else {
        if (!memory_clipboard()) {
            show_status("no memory clipboard");
            return 0;
        }
        bytes = &*memory_clipboard();
        length = std::size_t(std::min<uint64_t>(bytes->size(), count));
    }
    // A refusal part-way still counts as a completed paste; the message gives the number of bytes
    // really stored.
    const std::size_t stored = store_range(address, bytes->data(), length, word);
    show_result("pasted ", address, " length 0x%08x from %s", stored, source);
    return 1;
}

int edit_bytes_externally(uint64_t address, uint64_t count) {
    if (settings().restricted) {
        show_status("restricted mode, shelling out disabled");
        return 0;
    }
    char command[command_max + 1];
    if (!ask("command: ", command, command_max)) return 0;
    if (count > byte_range_max) {
        show_status("too much data to externally edit");
        return 0;
    }
    std::vector<uint8_t> bytes = read_range(address, count);
    // Declared before the file is made, so each later return, failed or not, removes it.
    TempFile temp;
    std::FILE* out = temp.create();
    if (!out) {
        show_status("can't create temporary file");
        return 0;
    }
    if (!write_and_close(out, bytes)) {
        show_status("can't write temporary file");
        return 0;
    }
    const std::string line = std::string(command) + " " + temp.path();
    // A command that fails (an editor told to abandon the edit, a command
    // not found) leaves the data as it was.
    int status = 0;
    if (!run_shell_command(line.c_str(), false, &status) || status != 0) {
        show_status("error executing command");
        return 0;
    }
    std::FILE* in = std::fopen(temp.path().c_str(), "rb");
    if (!in) {
        show_status("can't reopen temporary file");
        return 0;
    }
    std::vector<uint8_t> edited;
    // The original length is the limit, so an edit can't spill past the range. With 16 bytes
    // handed out, a 20-byte result stores its first 16, and a 10-byte result stores 10 and leaves
    // the last 6 unchanged.
    if (read_and_close(in, bytes.size(), edited) != FileRead::done) {
        show_status("can't read temporary file");
        return 0;
    }
    // Unlike a paste, a partial store is reported as a failure here, though the bytes before the
    // refusal stay changed.
    if (store_range(address, edited.data(), edited.size(), "imported") != edited.size()) {
        show_status("can't update data");
        return 0;
    }
    show_result("edited ", address, " length 0x%08x", edited.size());
    return 1;
}

int zero_bytes(uint64_t address, uint64_t count) {
    if (count > byte_range_max) {
        show_status("too much data to zero");
        return 0;
    }
    Progress progress("zeroed");
    std::size_t accepted = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // Refused bytes are skipped, not treated as the end. With a count of 16 and 3 refusals,
        // the message gives length 0x00000010 and 0x0000000d bytes zeroed.
        if (address_space().store_byte(address + i, 0)) ++accepted;
        progress.done(accepted);
    }
    char tail[80];
    std::snprintf(tail, sizeof tail, " length 0x%08x, 0x%08x bytes zeroed", unsigned(count),
                  unsigned(accepted));
    show_status(("zero of " + address_text(address) + tail).c_str());
    return 1;
}
