#pragma once
// Counts the files libsndfile is asked to open that hold Ogg ("OggS" first). This program's
// definitions of sf_open and sf_open_fd stand in front of libsndfile's and pass every call on.
int sndFileOggOpens();
