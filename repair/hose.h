#pragma once
// A drawn hose: a line through its links, along which two blobs run while something is sucked or
// pumped. The links run from one end to the other; the blobs go from the last link towards the first,
// so the fuel pump lists its links from the nozzle to the pump.
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"

namespace tt {

class LineRenderer;

class Hose : public Component {
    TT_COMPONENT(Hose)
 public:
    std::vector<Ref<GameObject>> chains;  // the links, end to end; the inner ones carry joined bodies
    float width = 0.2f;
    int order = 40;
    Ref<GameObject> parasitic_1, parasitic_2;  // the two blobs
    float gapTime = 0.3f;   // between the starts of the two blobs
    float moveTime = 1;     // how long the second runs before the first goes

    void OnStart() override;
    void OnLateUpdate() override;

    // Runs the two blobs along the hose once; the hose holds still meanwhile.
    Sequence ParasiticMove();

 private:
    void Freeze(bool frozen);
    Ref<LineRenderer> lineRend;
    std::vector<Ref<GameObject>> paths;  // the inner links, last first
};

}  // namespace tt
