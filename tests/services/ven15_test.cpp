// sqlgeteuid, and sqlfileexists on blank-padded and full 256-character
// fields, missing files, directories and a FIFO without writer.
#include "ven15.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The name as a 256-character field, blank-padded.
std::string Field256(const std::string &name)
{
    return name.size() >= 256 ? name.substr(0, 256) : name + std::string(256 - name.size(), ' ');
}

// The answer of sqlfileexists, which must not depend on what *exists held.
bool Exists(const std::string &field)
{
    bool fromFalse = false, fromTrue = true;
    sqlfileexists(field.data(), &fromFalse);
    sqlfileexists(field.data(), &fromTrue);
    EXPECT_EQ(fromFalse, fromTrue);
    return fromFalse;
}

class Ven15FileExists : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ven15_testXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            remove(it->c_str());
        }
        rmdir(dir_.c_str());
    }
    std::string MakeFile(const std::string &path)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << path;
        close(fd);
        created_.push_back(path);
        return path;
    }
    std::string MakeDir(const std::string &path)
    {
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        created_.push_back(path);
        return path;
    }
    std::string dir_;
    std::vector<std::string> created_;
};

TEST_F(Ven15FileExists, BlankPaddedFieldsAndMissingFiles)
{
    const std::string file = MakeFile(dir_ + "/data");
    EXPECT_TRUE(Exists(Field256(file)));
    EXPECT_FALSE(Exists(Field256(file + "x")));
    EXPECT_FALSE(Exists(Field256(dir_ + "/dat")));
    EXPECT_TRUE(Exists(Field256(dir_)));         // a directory opens for reading
    EXPECT_FALSE(Exists(Field256("")));          // all blanks: no name
    EXPECT_FALSE(Exists(Field256(" " + file)));  // leading blanks belong to the name
}

TEST_F(Ven15FileExists, FullFieldIsUsedWhole)
{
    // A path of exactly 256 characters, in directories of legal length.
    std::string path = dir_;
    while (256 - path.size() > 101) {
        path = MakeDir(path + "/" + std::string(99, 'd'));
    }
    const std::string full = path + "/" + std::string(256 - path.size() - 1, 'f');
    ASSERT_EQ(full.size(), 256u);
    MakeFile(full);
    EXPECT_TRUE(Exists(full));
    // The same 256 characters must not be taken as the 255-character prefix.
    EXPECT_FALSE(Exists(full.substr(0, 255) + "g"));
}

TEST_F(Ven15FileExists, FifoWithoutWriterDoesNotBlock)
{
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    created_.push_back(fifo);
    EXPECT_TRUE(Exists(Field256(fifo)));
}

TEST_F(Ven15FileExists, UnreadableFileIsFalse)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser reads every file";
    }
    const std::string file = MakeFile(dir_ + "/secret");
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    EXPECT_FALSE(Exists(Field256(file)));
}

TEST(Ven15, EffectiveUserIdentifier)
{
    int uid = -1;
    sqlgeteuid(&uid);
    EXPECT_EQ(uid, static_cast<int>(geteuid()));
}

}  // namespace
