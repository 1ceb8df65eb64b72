/*
 * Finishes the GPU's work, then runs the handlers from a detached list, so a handler that
 * registers another only queues it for the next call.
 */
#include "Befehlspuffer.h"

#include <epoxy/gl.h>

void Befehlspuffer::abschliessen() {
    glFinish();
    auto handler = std::move(handler_);
    handler_.clear();
    for (auto& f : handler) f();
}
