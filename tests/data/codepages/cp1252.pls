[playlist]
File1=Musique\Café del Mar - Señor.mp3
Title1=Café del Mar - Señor
Length1=201
File2=Musique\Björk - Jóga.mp3
Title2=Björk - Jóga
Length2=202
NumberOfEntries=2
Version=2
