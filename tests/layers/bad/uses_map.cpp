// Built by two targets: one links the formats layer and builds, one links only the model and
// must fail, because map/ is not the model's.
#include "map/loader.h"

int main() { return 0; }
