// What a callback of the host's iteration helpers answers: go on, or stop here.
#pragma once

namespace RC {

enum class LoopAction {
    Continue,
    Break,
};

} // namespace RC
