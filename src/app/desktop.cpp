#include "app/desktop.h"

namespace pellux {

int RunDesktop(Program& program, const std::vector<std::string>& arguments) {
    (void)program;
    (void)arguments;
    return 0;
}

}  // namespace pellux
