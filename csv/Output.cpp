// The output's buffer, before the system's calls: the values go out a
// block at a time.

#include "Output.h"

#include "OutputSystem.h"

namespace csv {

namespace {

constexpr std::size_t blockSize = std::size_t{64} << 10;

}  // namespace

bool Output::Prepare(const std::string& name, const Identity& input, std::string& why)
{
    return csv::Prepare(*system, name, input, why);
}

bool Output::Begin(std::string& why)
{
    buffer.reserve(blockSize);
    return csv::Begin(*system, why);
}

bool Output::Written(std::string& why)
{
    return buffer.size() < blockSize || Flush(why);
}

bool Output::Flush(std::string& why)
{
    const bool ok = Put(*system, buffer, why);
    buffer.clear();
    return ok;
}

bool Output::Commit(std::string& why)
{
    return Flush(why) && csv::Commit(*system, why);
}

std::size_t Output::OtherLinks() const
{
    return csv::OtherLinks(*system);
}

bool Output::Into() const
{
    return csv::Into(*system);
}

}  // namespace csv
