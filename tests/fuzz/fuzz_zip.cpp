// Opens arbitrary bytes as a ZIP archive and reads every entry it lists, so
// that no archive, however its directory and data lie, crashes the reader,
// leaks or reads outside what it holds (the sanitizers watch), and every
// refusal says why.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "Input.h"
#include "Zip.h"

namespace {

// The file each input is written to, removed when the run ends.
class Scratch {
public:
    Scratch()
    {
        const char* const tmpdir = std::getenv("TMPDIR");
        name = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/fuzz_zip-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            std::perror("fuzz_zip: mkstemp");
            std::abort();
        }
        close(fd);
    }
    ~Scratch() { unlink(name.c_str()); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void Write(const std::uint8_t* data, std::size_t size) const
    {
        const int fd = open(name.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0 || (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size))) {
            std::perror("fuzz_zip: write");
            std::abort();
        }
        close(fd);
    }
    [[nodiscard]] const std::string& Name() const { return name; }

private:
    std::string name;
};

void Fail(const char* what, const std::string& name)
{
    std::fprintf(stderr, "fuzz_zip: %s: %s\n", what, name.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    scratch.Write(data, size);
    csv::InputFile in;
    std::string why;
    if (!in.Open(scratch.Name(), why)) {
        Fail("cannot open the input", why);
    }
    csv::Zip zip;
    if (!zip.Open(in, why)) {
        if (why.empty()) {
            Fail("a refusal without a reason", "the directory");
        }
        return 0;
    }
    for (const csv::ZipEntry& e : zip.Entries()) {
        csv::ZipReader reader(in, e);
        std::string out;
        std::uint64_t total = 0;
        bool done = false;
        // The pieces vary with the entry, and a few MiB show its reading.
        const std::size_t most = 1 + e.name.size() * 611 % 70000;
        while (!done && total < (std::uint64_t{4} << 20)) {
            out.clear();
            why.clear();
            if (!reader.Read(out, most, done, why)) {
                if (why.empty()) {
                    Fail("a refusal without a reason", e.name);
                }
                break;
            }
            if (out.size() > most) {
                Fail("more bytes than asked for", e.name);
            }
            total += out.size();
        }
        if (done && total != e.size) {
            Fail("an entry read whole at another size than the directory's", e.name);
        }
    }
    return 0;
}
