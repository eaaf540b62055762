#include "app/orvendel.h"

// (to be written)
int orvendelMain(int, char *[]) { return -1; }
