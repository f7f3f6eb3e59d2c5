/*
 * Hands the arguments to runKavrilo and returns its exit status.
 */
#include "app/convert_picture.h"

int main(int argc, char** argv)
{
    return kavrilo::runKavrilo(argc, argv);
}
