// The input reader over a pipe: line ends, overlong lines, the last line without a newline, timed waits.
#include "io/linereader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Each test gets a fresh pipe: it writes to fds[1], the reader takes fds[0], and closing the write
// end is what makes the input end.
class LineReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(fds), 0); }
    void TearDown() override {
        close(fds[0]);
        // CloseWriter leaves -1 here, so a descriptor already closed is not closed twice.
        if (fds[1] >= 0) close(fds[1]);
    }
    // Writer and reader share one thread, so the text must fit in the pipe's buffer or write would
    // block.
    void Write(const std::string& text) { ASSERT_EQ(write(fds[1], text.data(), text.size()), (ssize_t)text.size()); }
    void CloseWriter() {
        close(fds[1]);
        fds[1] = -1;
    }
    // Call CloseWriter first: the loop stops only when ReadLine reports the end of input.
    std::vector<std::string> ReadAll(LineReader& reader) {
        std::vector<std::string> lines;
        // Two bytes beyond MAX_LINE hold the newline and the terminating zero.
        char line[LineReader::MAX_LINE + 2];
        while (reader.ReadLine(line)) lines.push_back(line);
        return lines;
    }
    int fds[2] = {-1, -1};
};

TEST_F(LineReaderTest, CarriageReturnBelongsToTheLineEnd) {
    LineReader reader(fds[0]);
    Write("new\r\ngo\nquit\r\n\r\n");
    CloseWriter();
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"new\n", "go\n", "quit\n", "\n"}));
}

TEST_F(LineReaderTest, LastLineWithoutNewlineGetsOne) {
    LineReader reader(fds[0]);
    Write("print\nquit");
    CloseWriter();
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"print\n", "quit\n"}));
}

TEST_F(LineReaderTest, OverlongLineIsCutAndItsRestDropped) {
    LineReader reader(fds[0]);
    const std::string exact(LineReader::MAX_LINE, 'x');
    const std::string longer(3 * LineReader::MAX_LINE, 'y');
    // This "quit" is the tail of the overlong line, so it must not come out as a line of its own.
    Write(exact + "\n" + longer + "quit\nnew\n");
    CloseWriter();
    const auto lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], exact + "\n");
    EXPECT_EQ(lines[1], std::string(LineReader::MAX_LINE, 'y') + "\n");
    EXPECT_EQ(lines[2], "new\n");
}

TEST_F(LineReaderTest, WaitTimesOutWithoutAWholeLineAndSeesTheEnd) {
    LineReader reader(fds[0]);
    EXPECT_EQ(reader.Wait(20), 0);
    Write("pa");
    // Two bytes are waiting, but without a newline they still count as a timeout.
    EXPECT_EQ(reader.Wait(20), 0);
    Write("rt\n");
    EXPECT_EQ(reader.Wait(1000), 1);
    char line[LineReader::MAX_LINE + 2];
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_STREQ(line, "part\n");
    CloseWriter();
    // The end of input gives -1, distinct from 0 for a timeout.
    EXPECT_EQ(reader.Wait(1000), -1);
    EXPECT_FALSE(reader.ReadLine(line));
}

}  // namespace
