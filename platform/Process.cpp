#include "platform/Process.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace oxu {

void ExitProcess(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace oxu
