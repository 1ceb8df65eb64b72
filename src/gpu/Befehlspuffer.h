#pragma once
// The frame's "command buffer". GL runs commands in the order they are
// issued, so passes are encoded by issuing them; what the design hangs on a
// command buffer's completion (keeping a picture alive, reading results
// back) is registered here and runs after `abschliessen` has waited for the
// GPU. Context thread only.

#include <functional>
#include <vector>

class Befehlspuffer {
public:
    // Runs `f` once the GPU has finished everything issued for this frame.
    void beiAbschluss(std::function<void()> f) { handler_.push_back(std::move(f)); }
    // Waits for the GPU, then runs the completion handlers in order.
    void abschliessen();

private:
    std::vector<std::function<void()>> handler_;
};
