[playlist]
File1=/m/a.mp3
Title1=A
Length1=10
File2=rel/b.ogg
NumberOfEntries=2
Version=2
