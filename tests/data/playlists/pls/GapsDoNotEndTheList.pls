[playlist]
File1=a
File2=b
File3=c
File5=e
File9=i
