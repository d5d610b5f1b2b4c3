// The GOODBYE, BYE and IDENTIFY commands.
#pragma once

constexpr int VERSIONLEN = 200;
extern char versionbuffer[VERSIONLEN]; // the IDENTIFY message

void goodbye();  // end the editor unless an unsaved corefile's warning is rubbed out
void identify(); // show the variant and the build date and time
