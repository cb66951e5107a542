[playlist]
File3=c.mp3
File01=a.mp3
File2=b.mp3
File1=dup.mp3
NumberOfEntries=9
