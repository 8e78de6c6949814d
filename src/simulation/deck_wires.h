// The model's wires in millimetres: what the engine is given is what a picture or a
// measurement of the aerial is made from.
#pragma once

#include <vector>

#include "simulation/nec_model.h"

namespace loopcalc {

// A point of the model, in millimetres.
struct DeckPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The wire's segment ends in order, in millimetres.
std::vector<DeckPoint> PointsMm(const ModelWire& wire);

}  // namespace loopcalc
