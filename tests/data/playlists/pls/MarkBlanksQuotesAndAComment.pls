[Playlist]
file1 = "C:\Music\b.mp3"
FILE2='quoted'
; a comment
[other]
File1=x
