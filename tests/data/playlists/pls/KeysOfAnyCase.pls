[PlayList]
file2=b
FILE1=a
