#include "app/convert_picture.h"

int main(int argc, char** argv)
{
    return runKavrilo(argc, argv);
}
