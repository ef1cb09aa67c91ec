// Damaged set-ups never crash the engine: missing or unreadable directories, no tables, zero-length,
// truncated and corrupted files, a path too long for the library, cache memory that cannot be had.
// Each ends with men count 0 or with probes that are declined (or answered right), and the wrapper in use.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tablebase/kit/tbkit.h"
#include "tb_fixture.h"

// Allocation failures must come back as null here (the engine reports them), also under AddressSanitizer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

namespace fs = std::filesystem;

const char* const kNames[] = {"kbk", "knk", "kpk", "kqk", "krk"};

// The table a 3-man position belongs to, as the file names say: "kqk" for a queen of either colour.
std::string TableName(const Position& pos) {
    static const char kLetter[7] = {0, 0, 'p', 'b', 'n', 'r', 'q'};
    for (int c = 0; c < 2; ++c)
        for (int k = 1; k < 16; ++k) {
            const int t = pos.types(c)[k];
            if (t >= PAWN && t <= QUEEN) return std::string("k") + kLetter[t] + "k";
        }
    return "kk";
}

struct Sample {
    std::string fen;
    int score;  // the value from intact tables
};

class TbFaultTest : public tbtest::TablebaseTest {
protected:
    void SetUp() override {
        tbtest::TablebaseTest::SetUp();
        if (HasFatalFailure()) return;
        // Reference values from the intact tables, for a spread of positions of every table.
        samples.clear();
        tbtest::ForRandomThreeMen("QRBNPqrbnp", 99, [this](const std::string& fen, const Position& pos) {
            int score;
            if (egtbProbe->DoEGTBProbe(pos, score)) samples.push_back({fen, score});
            return samples.size() < 300;
        });
        delete egtbProbe;
        egtbProbe = nullptr;
        dir = fs::temp_directory_path() / ("kelvane-tbfault-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    // All three-men tables answer, and every tenth sample as the intact tables did.
    void ExpectEveryTenthSampleRight(EGTBProbe* probe) {
        EXPECT_EQ(probe->menCount, 3);
        for (size_t i = 0; i < samples.size(); i += 10) {
            Position pos;
            pos.SetPosition(samples[i].fen.c_str());
            int score = 0;
            EXPECT_TRUE(probe->DoEGTBProbe(pos, score));
            EXPECT_EQ(score, samples[i].score) << samples[i].fen;
        }
    }

    // Copies the package's cp4 files into the scratch directory, each changed by damage.
    void CopyTables(const std::function<void(std::vector<char>&)>& damage, int scheme = 4) {
        for (const char* name : kNames) {
            const std::string file = std::string(name) + ".gtb.cp" + std::to_string(scheme);
            std::ifstream in(tbtest::PackageDir(scheme) + "/" + file, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            damage(bytes);
            std::ofstream(dir / file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }

    // Starts a wrapper on path and probes every sample: no crash, and any answer is the intact one
    // unless the damage may change stored values. Returns the men count; the lines naming the files left
    // out go to leftOut.
    int StartAndProbe(const std::string& path, bool answersMustBeRight, int* answered = nullptr,
                      std::vector<std::string>* leftOut = nullptr) {
        std::string printed;
        EGTBProbe* probe = tbtest::MakeProbe(path, 1, &printed);
        const int men = probe->menCount;
        std::vector<std::string> lines;
        while (printed.rfind("Tablebase file ", 0) == 0) {
            lines.push_back(printed.substr(0, printed.find('\n')));
            printed.erase(0, printed.find('\n') + 1);
        }
        if (leftOut) *leftOut = lines;
        EXPECT_EQ(printed, "Egtbs initializated(" + std::to_string(men) + ")\nEgtb cache size 1M\n");
        int count = 0;
        for (const Sample& s : samples) {
            Position pos;
            pos.SetPosition(s.fen.c_str());
            int score = 0;
            if (!probe->DoEGTBProbe(pos, score)) continue;
            ++count;
            if (answersMustBeRight) {
                EXPECT_EQ(score, s.score) << s.fen;
            }
        }
        if (men == 0) {
            EXPECT_EQ(count, 0);
        }
        if (answered) *answered = count;
        delete probe;
        return men;
    }

    std::vector<Sample> samples;
    fs::path dir;
};

TEST_F(TbFaultTest, NoTablesGiveMenCountZero) {
    EXPECT_EQ(StartAndProbe("/nonexistent/kelvane-tables", true), 0);
    EXPECT_EQ(StartAndProbe(dir.string(), true), 0);  // empty
    std::ofstream(dir / "readme.txt") << "not a table\n";
    std::ofstream(dir / "kqk.gtb.cp9") << "unknown scheme\n";
    std::ofstream(dir / "kqk.txt") << "x\n";
    fs::create_directories(dir / "krk.gtb.cp4");
    EXPECT_EQ(StartAndProbe(dir.string(), true), 0);
    // A path naming a file instead of a directory.
    EXPECT_EQ(StartAndProbe((dir / "readme.txt").string(), true), 0);
    // A path too long for the library's file-name buffers.
    EXPECT_EQ(StartAndProbe("/tmp/" + std::string(2000, 'x'), true), 0);
}

TEST_F(TbFaultTest, UnreadableDirectoryOrFiles) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file; permissions cannot make one unreadable";
    CopyTables([](std::vector<char>&) {});
    for (const char* name : kNames) fs::permissions(dir / (std::string(name) + ".gtb.cp4"), fs::perms::none);
    EXPECT_EQ(StartAndProbe(dir.string(), true), 0);
    fs::permissions(dir, fs::perms::none);
    EXPECT_EQ(StartAndProbe(dir.string(), true), 0);
}

TEST_F(TbFaultTest, ZeroLengthFiles) {
    CopyTables([](std::vector<char>& b) { b.clear(); });
    EXPECT_EQ(StartAndProbe(dir.string(), true), 0);
}

// Damage of every size: files cut short, a header overwritten, bytes flipped all through. The library
// crashes on some of these; the start-up check leaves such tables out.
TEST_F(TbFaultTest, TruncatedAndCorruptedFiles) {
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
        bool valuesKept;
    };
    const Case cases[] = {
        {"cut to 3000 bytes", [](std::vector<char>& b) { b.resize(std::min<size_t>(b.size(), 3000)); }, true},
        {"cut to 40 bytes", [](std::vector<char>& b) { b.resize(40); }, true},
        {"cut by one byte", [](std::vector<char>& b) { b.pop_back(); }, true},
        {"header overwritten", [](std::vector<char>& b) { for (int i = 8; i < 64; ++i) b[i] = static_cast<char>(0xA5); }, false},
        {"bytes flipped", [](std::vector<char>& b) {
             uint32_t seed = 7;
             for (size_t n = 0; n < b.size() / 50; ++n) {
                 seed = seed * 1664525u + 1013904223u;
                 b[seed % b.size()] ^= static_cast<char>(1 + (seed >> 24) % 255);
             }
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        CopyTables(c.damage);
        int answered = 0;
        const int men = StartAndProbe(dir.string(), c.valuesKept, &answered);
        EXPECT_TRUE(men == 0 || men == 3) << men;
        std::printf("%s: men count %d, %d of %zu sample positions answered\n", c.what, men, answered, samples.size());
    }
}

// Files cut short are checked against their own headers at the start: each one is left out with a line
// naming it, and the tables that are whole answer every position right. (Cut to half, they passed the
// start once and answered for some positions only.)
TEST_F(TbFaultTest, TablesCutShortAreLeftOutByName) {
    struct Cut {
        const char* what;
        std::function<size_t(size_t)> size;
    };
    const Cut cuts[] = {{"cut to half", [](size_t n) { return n / 2; }},
                        {"cut by one byte", [](size_t n) { return n - 1; }},
                        {"cut to the header", [](size_t) { return size_t{60}; }},
                        {"cut inside the block index", [](size_t) { return size_t{50}; }},
                        {"cut to 39 bytes", [](size_t) { return size_t{39}; }}};
    for (const Cut& cut : cuts) {
        for (const char* damaged : kNames) {
            SCOPED_TRACE(std::string(cut.what) + " " + damaged);
            fs::remove_all(dir);
            fs::create_directories(dir);
            const std::string file = std::string(damaged) + ".gtb.cp4";
            CopyTables([](std::vector<char>&) {});
            fs::resize_file(dir / file, cut.size(fs::file_size(dir / file)));
            std::vector<std::string> leftOut;
            int answered = 0;
            EXPECT_EQ(StartAndProbe(dir.string(), true, &answered, &leftOut), 3);
            ASSERT_EQ(leftOut.size(), 1u);
            EXPECT_EQ(leftOut[0].rfind("Tablebase file " + file + " left out: ", 0), 0u) << leftOut[0];
            // Every sample of the other tables is answered; none of the table left out.
            std::string printed;
            EGTBProbe* probe = tbtest::MakeProbe(dir.string(), 1, &printed);
            int expected = 0;
            for (const Sample& s : samples) {
                Position pos;
                pos.SetPosition(s.fen.c_str());
                int score = 0;
                const bool ofDamaged = std::string(damaged) == TableName(pos);
                if (!ofDamaged) ++expected;
                EXPECT_EQ(probe->DoEGTBProbe(pos, score) != 0, !ofDamaged) << s.fen;
            }
            delete probe;
            EXPECT_EQ(answered, expected);
        }
    }
    // All of them cut: no table is left, five lines name them.
    fs::remove_all(dir);
    fs::create_directories(dir);
    CopyTables([](std::vector<char>& b) { b.resize(b.size() / 2); });
    std::vector<std::string> leftOut;
    EXPECT_EQ(StartAndProbe(dir.string(), true, nullptr, &leftOut), 0);
    EXPECT_EQ(leftOut.size(), 5u);
}

// With files of two schemes in one directory the scheme with more tables is used.
TEST_F(TbFaultTest, MixedSchemesUseTheLargerSet) {
    CopyTables([](std::vector<char>&) {}, 4);
    CopyTables([](std::vector<char>& b) { b.clear(); }, 1);
    fs::remove(dir / "kbk.gtb.cp1");
    fs::remove(dir / "knk.gtb.cp1");
    int answered = 0;
    EXPECT_EQ(StartAndProbe(dir.string(), true, &answered), 3);
    EXPECT_EQ(TbScheme(), -1) << "closed again after the wrapper is deleted";
    EXPECT_EQ(answered, static_cast<int>(samples.size()));
}

// A cache beyond the largest is cut to it; the memory is taken from the system as it is used, so the
// wrapper starts at once and the tables answer right.
TEST_F(TbFaultTest, CacheBeyondTheLargestIsCut) {
    const unsigned long sizes[] = {EGTBProbe::MAX_CACHE_MEGABYTES + 1, 1ul << 43, ~0ul};
    for (unsigned long megabytes : sizes) {
        SCOPED_TRACE(megabytes);
        std::string printed;
        EGTBProbe* probe = tbtest::MakeProbe(tbtest::PackageDir(4), megabytes, &printed);
        EXPECT_EQ(printed, "Egtbs initializated(3)\nEgtb cache size 1024M\n");
        EXPECT_EQ(probe->cacheMegabytes, EGTBProbe::MAX_CACHE_MEGABYTES);
        ExpectEveryTenthSampleRight(probe);
        delete probe;
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The address space of this test program now, in bytes.
unsigned long long AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string key;
    unsigned long long kb = 0;
    while (status >> key)
        if (key == "VmSize:" && status >> kb) break;
    return kb * 1024;
}

// Memory that cannot be had, under a limit of the address space: a cache asked for at the start is
// halved until it can be had and the size in use is told; a larger one asked for later leaves the working
// cache in use. The tables stay on and answer right throughout.
TEST_F(TbFaultTest, CacheThatCannotBeHad) {
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = AddressSpaceInUse() + (600ull << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    std::string printed;
    EGTBProbe* probe = tbtest::MakeProbe(tbtest::PackageDir(4), 1024, &printed);
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_GT(probe->cacheMegabytes, 0ul) << printed;
    EXPECT_LT(probe->cacheMegabytes, 600ul);
    const std::string size = std::to_string(probe->cacheMegabytes);
    EXPECT_NE(printed.find("Egtb cache of 1024M not available, "), std::string::npos) << printed;
    EXPECT_NE(printed.find("Egtb cache size " + size + "M\n"), std::string::npos) << printed;
    ExpectEveryTenthSampleRight(probe);
    delete probe;

    // A working cache of 8 megabytes is kept when 1024 cannot be had.
    egtbProbe = tbtest::MakeProbe(tbtest::PackageDir(4), 8);
    tight.rlim_cur = AddressSpaceInUse() + (100ull << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    testing::internal::CaptureStdout();
    EGTBProbe::Restart(tbtest::PackageDir(4).c_str(), 1024, true);
    printed = testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_AS, &saved);
    ASSERT_NE(egtbProbe, nullptr);
    EXPECT_EQ(printed, "Egtb cache of 1024M not available, 8M kept\nEgtbs initializated(3)\nEgtb cache size 8M\n");
    EXPECT_EQ(egtbProbe->cacheMegabytes, 8ul);
    ExpectEveryTenthSampleRight(egtbProbe);
    delete egtbProbe;
    egtbProbe = nullptr;
}
#endif

// A cache of 0 megabytes: the kit works without cache memory.
TEST_F(TbFaultTest, NoCacheMemory) {
    std::string printed;
    EGTBProbe* probe = tbtest::MakeProbe(tbtest::PackageDir(4), 0, &printed);
    EXPECT_EQ(printed, "Egtbs initializated(3)\nEgtb cache size 0M\n");
    for (const Sample& s : samples) {
        Position pos;
        pos.SetPosition(s.fen.c_str());
        int score = 0;
        if (probe->DoEGTBProbe(pos, score)) {
            EXPECT_EQ(score, s.score) << s.fen;
        }
    }
    delete probe;
}

}  // namespace
