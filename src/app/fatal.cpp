/*
 * Ends a run by throwing ProgramExit with the line to print and the failure status.
 */
#include "app/fatal.h"

void fatal(Message message)
{
    throw ProgramExit(std::string(messageText(message)), EXIT_STATUS_FAILURE);
}

void fatalBadOption(std::string_view argument)
{
    throw ProgramExit("Bad Option '" + std::string(argument) + "'.", EXIT_STATUS_FAILURE);
}
