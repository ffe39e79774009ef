// Meets one kind of fault the sanitizers of the dev preset report, named by its argument
// (undefined, address, leak; none meets nothing), and says "survived" if it goes on after it.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void* volatile g_kept = nullptr;

int Undefined()
{
    volatile int big = INT_MAX;
    const int sum = big + 1;  // signed overflow
    return sum == 0 ? 1 : 0;
}

int Address()
{
    char* volatile bytes = static_cast<char*>(std::malloc(16));
    std::memset(bytes, 0, 16);
    const int past = bytes[16];  // one past the end
    std::free(bytes);
    return past;
}

int Leak()
{
    g_kept = std::malloc(64);
    g_kept = nullptr;  // the only pointer to it is gone
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s undefined|address|leak|none\n", argv[0]);
        return 2;
    }
    int result = 0;
    if (std::strcmp(argv[1], "undefined") == 0)
        result = Undefined();
    else if (std::strcmp(argv[1], "address") == 0)
        result = Address();
    else if (std::strcmp(argv[1], "leak") == 0)
        result = Leak();
    else if (std::strcmp(argv[1], "none") != 0)
        return 2;
    std::printf("survived %d\n", result);
    return 0;
}
