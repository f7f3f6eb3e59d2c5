/*
 * Hands the arguments and standard streams to runKavriloStudio, whose result becomes the exit
 * status.
 */
#include "studio/run_studio.h"

#include <iostream>

int main(int argc, char** argv)
{
    return kavrilo::runKavriloStudio(argc, argv, std::cout, std::cerr);
}
