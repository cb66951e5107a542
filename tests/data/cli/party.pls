[playlist]
File1=music/a.mp3
Title1=First
File2=music/missing.mp3
File3=music/sub/b.mp3
NumberOfEntries=3
Version=2
