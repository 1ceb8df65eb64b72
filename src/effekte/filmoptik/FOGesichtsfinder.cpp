/*
 * Keeps one process-wide face finder behind a mutex and hands it out as a shared pointer, so a
 * search that already holds the old finder keeps it alive while another thread swaps in a new one.
 */
#include "FOGesichtsfinder.h"

#include <mutex>

namespace {

class KeinFinder final : public FOGesichtsfinder {
public:
    std::vector<FOGesichtsrechteck> finden(const BGRABild&) const override { return {}; }
};

std::mutex& sperre() {
    static std::mutex m;
    return m;
}

// Built on first use, like the mutex, so `setzen` also works during static initialisation.
std::shared_ptr<const FOGesichtsfinder>& eingesetzt() {
    static std::shared_ptr<const FOGesichtsfinder> f;
    return f;
}

}  // namespace

std::shared_ptr<const FOGesichtsfinder> FOGesichtsfinder::aktuell() {
    static const std::shared_ptr<const FOGesichtsfinder> keiner = std::make_shared<KeinFinder>();
    std::lock_guard<std::mutex> halt(sperre());
    return eingesetzt() ? eingesetzt() : keiner;
}

void FOGesichtsfinder::setzen(std::shared_ptr<const FOGesichtsfinder> finder) {
    std::lock_guard<std::mutex> halt(sperre());
    eingesetzt() = std::move(finder);
}
