// Runs a fuzz entry point over files without libFuzzer: each argument is a file or a folder
// whose files are fed one by one. A crash, a sanitizer report or an abort fails the run; a
// path that holds no input fails it too, so a lost corpus cannot pass unnoticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// libFuzzer refuses single allocations past its memory limit; without it a lying size that
// allocates gigabytes would pass unseen here.
extern "C" const char *__asan_default_options()
{
    return "max_allocation_size_mb=1024";
}

namespace {

namespace fs = std::filesystem;

bool replay(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);
    // A copy of exactly the input's size, so reading past it is caught as under libFuzzer.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    static uint8_t none;
    LLVMFuzzerTestOneInput(exact.empty() ? &none : exact.data(), exact.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    int total = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        std::vector<fs::path> files;
        std::error_code error;
        if (fs::is_directory(path, error)) {
            for (const auto &entry : fs::directory_iterator(path, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else if (fs::is_regular_file(path, error)) {
            files.push_back(path);
        }
        if (files.empty()) {
            std::fprintf(stderr, "%s: no inputs\n", argv[i]);
            return 1;
        }
        for (const fs::path &file : files) {
            if (!replay(file)) {
                std::fprintf(stderr, "%s: cannot read\n", file.c_str());
                return 1;
            }
            ++total;
        }
    }
    std::printf("%d inputs replayed\n", total);
    return 0;
}
