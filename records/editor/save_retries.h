// How many times this process has tried a card save again because another
// workstation's work got in the way (deadlock, serialization failure, busy
// register). The stress suite reports it.
#pragma once

int CardSaveRetries();
