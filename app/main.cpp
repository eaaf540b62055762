// Entry of the panel program.
#include "app/orvendel.h"

int main(int argc, char *argv[]) {
    return orvendelMain(argc, argv);
}
