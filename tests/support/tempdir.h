#pragma once
// A temporary folder for a test, removed with everything in it at the end, and small file helpers.

#include <string>
#include <sys/types.h>
#include <vector>

namespace carrytune::test {

class TempDir {
public:
    // Makes a new folder under $TMPDIR (or /tmp), or under parent when given.
    explicit TempDir(const std::string& parent = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

private:
    std::string m_path;
};

// Writes bytes to path, making missing folders on the way. Fails the test on error.
void writeFile(const std::string& path, const std::string& bytes);
// The whole content of path; empty when it can't be read.
std::string readFile(const std::string& path);
// Makes path and its missing parents.
void makeFolders(const std::string& path);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> listFolder(const std::string& path);
// Removes path and everything under it.
void removeTree(const std::string& path);
// Sets the modification time of path to seconds since the epoch, plus nanoseconds.
void setModificationTime(const std::string& path, long seconds, long nanoseconds = 0);
// Names a parameterised test case by the name field of its parameter.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const { return info.param.name; }
};

// Bytes of a given size that differ from seed to seed, so that a mixed-up copy shows.
std::string noiseBytes(std::size_t size, unsigned seed);

} // namespace carrytune::test
