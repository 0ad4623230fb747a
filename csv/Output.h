#pragma once

// Where the output goes, as GNU tools write a file they replace: a regular
// file (the one a link leads to, the link kept) is replaced whole, in its
// own folder, keeping its mode, ACL and extended attributes and, where the
// user may set them, its owner and group; a FIFO, a device or standard
// output is written into. The new file is made afresh beside the old one,
// never through a link at its name, the user's alone until it is whole,
// flushed to the disk, then renamed over it; it is removed on every failure
// and on Ctrl-C, SIGINT, SIGTERM or SIGHUP before the rename.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Input.h"

namespace csv {

// The system's side of an output, in OutputPosix.cpp or OutputWindows.cpp,
// which make and end an Output.
struct OutputSystem;

class Output {
public:
    Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    Output(Output&&) = delete;
    Output& operator=(Output&&) = delete;
    ~Output();

    // Finds what name ("-": standard output) is, before anything is read:
    // false, with why, where it cannot be written, or is the input.
    bool Prepare(const std::string& name, const Identity& input, std::string& why);
    // Starts writing: the new file made, or the FIFO or device opened.
    bool Begin(std::string& why);
    // What is to be written, for a caller to add to in place, then to hand
    // on with Written.
    std::string& Pending() { return buffer; }
    bool Written(std::string& why);
    // Makes the output whole: the new file in the old one's place.
    bool Commit(std::string& why);

    // The other names a replaced file had, which keep the old values.
    [[nodiscard]] std::size_t OtherLinks() const;
    // Whether it is written into (a FIFO, a device, standard output).
    [[nodiscard]] bool Into() const;

    // The line end of text files where the program runs.
#ifdef _WIN32
    static constexpr std::string_view lineEnd = "\r\n";
#else
    static constexpr std::string_view lineEnd = "\n";
#endif

private:
    bool Flush(std::string& why);

    std::unique_ptr<OutputSystem> system;
    std::string buffer;
};

}  // namespace csv
