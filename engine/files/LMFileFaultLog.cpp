/*
 * Reports, when the log is destroyed, how many counted faults went unlogged beyond the first
 * kLMLoggedFileFaults.
 */
#include "files/LMFileFaultLog.h"

#include "Log.h"

LMFileFaultLog::~LMFileFaultLog()
{
    if (faults_.exceeded())
        LUMARALOG("%s: %zu more faults in the same file not logged", tag_.c_str(), faults_.count() - kLMLoggedFileFaults);
}
