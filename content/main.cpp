// oxu_content <runtime-root> [--force] [--threads N]: writes the show's assets under the runtime root.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "content/ContentGenerator.h"
#include "platform/Console.h"

int main(int argc, char** argv) {
    oxu::LineBufferConsole();
    if (argc < 2) {
        std::fprintf(stderr, "usage: oxu_content <runtime-root> [--force] [--threads N]\n");
        return 2;
    }
    content::ContentOptions options = content::ContentOptions::Show(argv[1]);
    for (int i = 2; i < argc; ++i) {
        // --threads counts only when a value follows it; ++i takes that value so the loop does not
        // read it as an option. As the last argument it ends in the unknown-argument branch. Text
        // that is not a number becomes 0 through atoi.
        if (std::strcmp(argv[i], "--force") == 0) {
            options.force = true;
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            options.threads = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "oxu_content: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    // A false result from Run ends as exit code 1, apart from the 2 of a bad command line.
    return content::ContentGenerator(options).Run() ? 0 : 1;
}
