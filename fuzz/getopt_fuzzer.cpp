// Option parsing on fuzzed option strings and argument vectors: sqlgetopt
// gives, call by call, what the system's getopt gives for the same
// arguments (result, optind, optarg, optopt and the order the vector is left
// in), optind stays within the vector, optarg points into an argument, and
// the parse ends. Every string is a heap block of exactly its size.
//
// Input: byte 0 the argument count handed over (0: the whole vector, else
// cut to at most that many); then strings separated by zero bytes: the
// option string, then the vector from argument 0.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "veo12.h"

namespace {

struct Step {
    int result;
    int index;
    int optionChar;
    long argString; /* index of the vector string optarg points into, -1 for null */
    long argOffset;
    bool operator==(const Step &o) const
    {
        return result == o.result && index == o.index && optionChar == o.optionChar &&
               argString == o.argString && argOffset == o.argOffset;
    }
};

char *Exact(const std::string &s)
{
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

/* Parses a fresh copy of `args` with `parse` until it returns -1; records
 * each step and the vector's final order (as indexes of the strings). */
template <typename F>
std::vector<Step> Parse(const std::string &options, const std::vector<std::string> &args, int argc,
                        F parse, std::vector<long> &order)
{
    char *optstring = Exact(options);
    std::vector<char *> argv;
    for (const std::string &a : args) {
        argv.push_back(Exact(a));
    }
    argv.push_back(nullptr);
    const std::vector<char *> original = argv;

    optind = 0; /* a full restart of the parser */
    opterr = 0;
    std::vector<Step> steps;
    /* Each call consumes at least one character or one argument. */
    std::size_t bound = 2;
    for (const std::string &a : args) {
        bound += a.size() + 1;
    }
    for (;;) {
        optarg = nullptr;
        const int r = parse(argc, argv.data(), optstring);
        Check(optind >= 0 && optind <= argc + 1, "optind within the vector");
        /* optopt tells the option of an error; a '?' that the option string
         * holds is an option of its own, and optopt then keeps an old value. */
        const bool error = r == ':' || (r == '?' && options.find('?') == std::string::npos);
        Step s = {r, optind, error ? optopt : 0, -1, 0};
        if (optarg != nullptr) {
            for (std::size_t i = 0; i < args.size(); ++i) {
                if (optarg >= original[i] && optarg <= original[i] + args[i].size()) {
                    s.argString = static_cast<long>(i);
                    s.argOffset = optarg - original[i];
                }
            }
            Check(s.argString >= 0, "optarg points into an argument");
        }
        steps.push_back(s);
        if (r == -1) {
            break;
        }
        Check(steps.size() <= bound, "the parse ends");
    }
    order.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        for (std::size_t k = 0; k < args.size(); ++k) {
            if (argv[i] == original[k]) {
                order.push_back(static_cast<long>(k));
            }
        }
    }
    for (char *p : original) {
        std::free(p);
    }
    std::free(optstring);
    return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1 || size > 512) {
        return 0;
    }
    const std::vector<std::string> strings = SplitAtZeros(data, size, 1);
    const std::string options = strings[0];
    std::vector<std::string> args(strings.begin() + 1, strings.end());
    if (args.empty()) {
        args.emplace_back("prog");
    }
    int argc = static_cast<int>(args.size());
    if (data[0] != 0 && data[0] < argc) {
        argc = data[0];
    }

    std::vector<long> orderA;
    std::vector<long> orderB;
    const std::vector<Step> a = Parse(options, args, argc, sqlgetopt, orderA);
    const std::vector<Step> b = Parse(
        options, args, argc, [](int c, char *const *v, const char *o) { return getopt(c, v, o); },
        orderB);
    Check(a == b, "sqlgetopt steps as getopt");
    Check(orderA == orderB, "sqlgetopt leaves the vector as getopt");
    return 0;
}
