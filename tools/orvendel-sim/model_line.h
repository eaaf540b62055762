// A JSON model line written straight in key order. Its own keys are always
// the same few, and only the note's fields (one or two) fall in among them:
// half the model lines of varied RAM loads are new, and this costs a fraction
// of gathering the members and finding their order.
#pragma once

#include "tools/orvendel-sim/controller_model.h"
#include "tools/orvendel-sim/listener_label.h"
#include "tools/orvendel-sim/output_buffer.h"

#include <string>

namespace sim {

// Appends the line; false (with `out` as it was) when a field holds a double
// or the note has more fields than are sorted here.
bool appendJsonModelLine(std::string &out, const ListenerLabel &l, int conn, const ModelNote &note);
bool appendJsonModelLine(OutputBuffer &out, const ListenerLabel &l, int conn,
                         const ModelNote &note);

} // namespace sim
